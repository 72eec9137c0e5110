// The record list's group delete: every record whose row is selected in the
// record list goes, after two questions, with a progress window while it
// works; then the kind is listed again.
//
// The kind is the table the listing's query reads, never guessed from the
// list's title; the ids are read from the list's own rows, which leave the
// numbering row out, so it can never be deleted.
#include "pages/recordlist/groupdelete.h"

#include "db/database.h"

#include "pages/details/detailpages.h"
#include "pages/recordlist/recordlistpage.h"
#include "state/exceptions.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "state/yield.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/commit.h"
#include "records/count.h"
#include "records/datastore.h"
#include "records/deposit.h"
#include "records/listrun.h"
#include "startpages/delete.h"
#include "uicommon/commondialogs.h"
#include "ui/uiservice.h"

namespace recordlist {

namespace {

const QString kNothingSelected =
    QStringLiteral("Nothing Selected") + QLatin1Char('\r') + QStringLiteral("Please select one or more items from the list");
const QString kProgress = QStringLiteral("Deleting In Progress...");

} // namespace

void groupdelete(commondialogs::Navigation &navigation)
{
    details::RecordListSelection &list = details::recordListSelection();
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
        // An item out on loan, or a user who holds items, stays: deleted,
        // its loans would name a record that is gone, with nothing left to
        // book in. They are named once the others are deleted.
        // A user with money on deposit stays too: the desk holds it for
        // them, and nobody could be paid it back. Such users are named
        // with what they hold.
        // So does a location that items still stand in: deleted, they
        // would name a place that is gone.
        QStringList kept;
        QStringList holding;
        QStringList standing;
        QStringList unread;
        // Records another station kept held: each waited its turn and stays,
        // named once at the end rather than each in a box of its own, which
        // would say nothing was stored while the others went.
        QStringList busy;
        // The first held record waits for its rows; those after it do not
        // wait again, so a group of held records is not one wait for each.
        const databaseutils::OneLockWait oneWait;
        const bool items = table == QLatin1String("items");
        const bool users = table == QLatin1String("users");
        const bool locations = table == QLatin1String("locations");
        for (const auto &[row, id] : chosen) {
            ui.progressSetCaption(kProgress + QLatin1Char('\r') + QStringLiteral("Deleting item ") +
                                  QString::number(row));
            std::optional<double> held;
            const int loans = items ? startpages::itemloans(id) : users ? startpages::currentloans(id) : 0;
            if (loans > 0) {
                kept.prepend(id);
            } else if (loans < 0) {
                // Unread, the loans are not known to be none: the record
                // stays, or its loans would be left naming it.
                unread.prepend(id);
            } else if (locations && startpages::itemsat(id) != 0) {
                // Unread, the location is not known to be empty: it stays.
                standing.prepend(id);
            } else if (users && (!(held = startpages::depositheld(id)) || *held > 0)) {
                // Unread, the balance is not known to be nothing: the user stays.
                holding.prepend(held ? id + QStringLiteral(" (") + datastore::deposit::format(*held) +
                                           QLatin1Char(')')
                                     : id);
            } else if (!id.trimmed().isEmpty() && id != QLatin1String("*****")) {
                const startpages::DeleteOutcome done = startpages::dbdelete(id, table, linked, false);
                // Booked out from another station since the list was
                // read, the record stays and is named with the others.
                if (done.loans > 0) {
                    kept.prepend(id);
                    yielding::yield();
                    continue;
                }
                // So does a location an item was moved into meanwhile.
                if (done.standing > 0) {
                    standing.prepend(id);
                    yielding::yield();
                    continue;
                }
                // So does a user given money on deposit meanwhile.
                if (done.deposit > 0) {
                    holding.prepend(id + QStringLiteral(" (") + datastore::deposit::format(done.deposit) +
                                    QLatin1Char(')'));
                    yielding::yield();
                    continue;
                }
                if (done.result == startpages::Deletion::Held)
                    busy.prepend(id);
                const int left = datastore::dbcount(table);
                (table == QLatin1String("items")   ? init::numitems
                 : table == QLatin1String("users") ? init::numusers
                                                   : init::numlocations) = left;
            }
            yielding::yield();
        }
        ui.progressClose();
        // The list drops the rows of the records that went before anything
        // else is shown: with none of the kind left, the listing below
        // starts a new record instead of listing again, and the list would
        // go on holding every deleted row, for the next return to it, an
        // export or another delete to act on.
        listrun::readListedRowsAgain();
        // Named in the singular when one record stayed.
        const QString itemWord = wordforms::titleCase(init::data1title);
        const QString userWord = wordforms::titleCase(init::data2title);
        if (!kept.isEmpty()) {
            const bool one = kept.size() == 1;
            const QString item = wordforms::plural(itemWord);
            QString said;
            if (items)
                said = one ? QStringLiteral("This ") + itemWord +
                                 QStringLiteral(" is booked out and was not deleted. Book it in first.")
                           : QStringLiteral("These ") + item +
                                 QStringLiteral(" are booked out and were not deleted. Book them in first.");
            else
                said = (one ? QStringLiteral("This ") + userWord + QStringLiteral(" still has ")
                            : QStringLiteral("These ") + wordforms::plural(userWord) + QStringLiteral(" still have ")) +
                       item +
                       (one ? QStringLiteral(" booked out and was not deleted. Book them in first.")
                            : QStringLiteral(" booked out and were not deleted. Book them in first."));
            ui::msgbox(said + QLatin1Char('\r') + kept.join(QStringLiteral(", ")));
        }
        if (!unread.isEmpty())
            ui::msgbox(QStringLiteral("The loans could not be read from the log database, so these records were not "
                                      "deleted. Try again in a moment.") +
                       QLatin1Char('\r') + unread.join(QStringLiteral(", ")));
        if (!standing.isEmpty()) {
            const bool one = standing.size() == 1;
            const QString placeWord = wordforms::titleCase(init::data3title);
            ui::msgbox((one ? QStringLiteral("This ") + placeWord + QStringLiteral(" still has ") +
                                  wordforms::plural(itemWord) +
                                  QStringLiteral(" standing in it and was not deleted. Move them to another ") +
                                  placeWord + QStringLiteral(" first.")
                            : QStringLiteral("These ") + wordforms::plural(placeWord) + QStringLiteral(" still have ") +
                                  wordforms::plural(itemWord) +
                                  QStringLiteral(" standing in them and were not deleted. Move them to another ") +
                                  placeWord + QStringLiteral(" first.")) +
                       QLatin1Char('\r') + standing.join(QStringLiteral(", ")));
        }
        if (!holding.isEmpty()) {
            const bool one = holding.size() == 1;
            ui::msgbox((one ? QStringLiteral("This ") + userWord +
                                  QStringLiteral(" still has money on deposit and was not deleted. Withdraw it first.")
                            : QStringLiteral("These ") + wordforms::plural(userWord) +
                                  QStringLiteral(" still have money on deposit and were not deleted. Withdraw it first.")) +
                       QLatin1Char('\r') + holding.join(QStringLiteral(", ")));
        }
        if (!busy.isEmpty()) {
            const bool one = busy.size() == 1;
            const QString word = items ? itemWord : users ? userWord : wordforms::titleCase(init::data3title);
            ui::msgbox((one ? QStringLiteral("Another station was changing this ") + word +
                                  QStringLiteral(" and did not let go of it in time: it was not deleted. Try again in a "
                                                 "moment.")
                            : QStringLiteral("Another station was changing these ") + wordforms::plural(word) +
                                  QStringLiteral(" and did not let go of them in time: they were not deleted. Try again "
                                                 "in a moment.")) +
                       QLatin1Char('\r') + busy.join(QStringLiteral(", ")));
        }
        navigation.dobuttons(table == QLatin1String("items")   ? ListItems
                             : table == QLatin1String("users") ? ListUsers
                                                               : ListLocations);
    } catch (...) {
        ui.progressClose();
        errors::logCaught("group delete");
        ui::msgbox(QStringLiteral("Delete exception"));
        if (kinds::PagePanel *pages = mainwin::instance().TabPanel1())
            pages->setValue(init::mainscreen);
    }
}

void deleteSelected(commondialogs::Navigation &navigation)
{
    // A read-only connection says so and keeps everything.
    if (datastore::refuseReadOnly())
        return;
    // A shown record the database refused keeps its page and edits, and
    // nothing is deleted.
    if (!datastore::updateornot())
        return;
    groupdelete(navigation);
}

} // namespace recordlist
