// The record list's group delete: every record whose row is selected in the
// record list goes, after two questions, with a progress window while it
// works; then the kind is listed again.
//
// The kind is the table the listing's query reads, never guessed from the
// list's title; the ids are read from the list's own rows, which leave the
// numbering row out, so it can never be deleted.
#include "app/detailpages.h"
#include "state/yield.h"

#include "app/navigation.h"
#include "state/exceptions.h"
#include "state/runstate.h"
#include "state/wiring.h"
#include "mainwindow/kinds.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/mainwindow.h"
#include "records/count.h"
#include "records/datastore.h"
#include "uicommon/Canvas.h"
#include "startpages/delete.h"
#include "records/listrun.h"
#include "records/recordrows.h"
#include "records/userlist.h"
#include "app/controlsteps.h"
#include "personality/fieldlists.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace app {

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
        const auto rows = listrun::currentRows();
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
        // The new row is selected before the old one is cleared.
        l->setSelected(to, true);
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
    return wiring::slotOf<RecordListSelection, ListPageSelection, "app::RecordListSelection">();
}

RecordListSelection &selection() { return selectionSlot().get(); }

const QString kNothingSelected =
    QStringLiteral("Nothing Selected") + QLatin1Char('\r') + QStringLiteral("Please select one or more items from the list");
const QString kProgress = QStringLiteral("Deleting In Progress...");

} // namespace

void setRecordListSelection(RecordListSelection *list) { selectionSlot().install(list); }

void groupdelete()
{
    RecordListSelection &list = selection();
    if (list.SelCountDOD() < 1) {
        ui::msgbox(kNothingSelected);
        return;
    }
    if (!ui::askYesNo(QStringLiteral("Are you sure you wish to delete these records?") + QLatin1Char('\r') +
                          QStringLiteral("You cannot undo deleted items"),
                      QStringLiteral("Delete Records?")))
        return;
    const int linked =
        ui::askYesNo(QStringLiteral("Delete Linked Items List and Log List As Well?"), QStringLiteral("Delete Linked Items And Log"))
            ? 1
            : 0;
    const QString table = list.table();
    if (table.isEmpty()) {
        ui::msgbox(QStringLiteral("These records cannot be deleted from this list"));
        return;
    }
    ui::UiService &ui = ui::service();
    ui.progressShow(kProgress);
    try {
        const int count = list.ListCountDOD();
        if (count < 1 || list.SelCountDOD() < 1) {
            ui.progressClose();
            ui::msgbox(kNothingSelected);
            return;
        }
        // The ids first: each delete may move the list underneath.
        QList<std::pair<int, QString>> chosen;
        for (int row = count - 1; row >= 0; --row)
            if (list.Selected(row))
                chosen.append({row, list.recordId(row)});
        for (const auto &[row, id] : chosen) {
            ui.progressSetCaption(kProgress + QLatin1Char('\r') + QStringLiteral("Deleting item ") +
                                  QString::number(row));
            if (!id.trimmed().isEmpty() && id != QLatin1String("*****")) {
                startpages::dbdelete(id, table, linked);
                const int left = datastore::dbcount(table);
                (table == QLatin1String("items")   ? init::numitems
                 : table == QLatin1String("users") ? init::numusers
                                                   : init::numlocations) = left;
            }
            yielding::yield();
        }
        ui.progressClose();
        mainwin::dobuttons(table == QLatin1String("items") ? 3 : table == QLatin1String("users") ? 5 : 12);
    } catch (...) {
        ui.progressClose();
        errors::logCaught("group delete");
        ui::msgbox(QStringLiteral("Delete exception"));
        if (kinds::PagePanel *pages = mainwin::instance().TabPanel1())
            pages->setValue(init::mainscreen);
    }
}

void browse(const QString &table, int step)
{
    mainwin::main &w = mainwin::instance();
    if (table == QLatin1String("items"))
        mainwin::buttonitems(12); // the reset of the item with the Option key, else the commit
    mainwin::buttonlayers(26);
    RecordListSelection &list = selection();
    int from = list.ListIndexDOD();
    if (from < 0 && table == QLatin1String("users") && step < 0) {
        // "Previous" on a user reached without the list (a new one, or one
        // found by id): every user is listed and the one before the last row
        // shown, so stepping back from a just-made user reaches the user made
        // before it; the page stays the user page.
        controls::setText(w.layoutname(), QString());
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
    if (table == QLatin1String("items"))
        datastore::CurrentPicture = QImage();
    datastore::dbitemgoto(id, table, to);
    if (table == QLatin1String("items") && w.Canvas8())
        w.Canvas8()->update();
}

void installGroupDelete(mainwin::main &w)
{
    struct Step {
        const char *name, *table;
        int step;
    };
    for (const Step &s : {Step{"itemDetPrev", "items", -1}, Step{"itemDetNext", "items", 1},
                          Step{"userDetPrev", "users", -1}, Step{"userDetNext", "users", 1},
                          Step{"locDetPrev", "locations", -1}, Step{"locDetNext", "locations", 1}}) {
        const QString table = QString::fromLatin1(s.table);
        const int step = s.step;
        w.setHandler(QString::fromLatin1(s.name) + QStringLiteral("_Action"),
                     [table, step](mainwin::ControlEvent &) { browse(table, step); });
    }
    // The list page's "Delete" button: the shown record is committed first.
    w.setHandler(QStringLiteral("listDelete_Action"), [](mainwin::ControlEvent &) { mainwin::buttonitems(6); });
}

} // namespace app
