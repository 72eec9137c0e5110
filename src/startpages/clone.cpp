#include "startpages/clone.h"

#include "records/datastore.h"

#include "state/exceptions.h"
#include "state/wordforms.h"
#include "uitable/kinds.h"
#include "mainwindow/mainwindow.h"
#include "prefs/prefs.h"
#include "records/datastorelinks.h"
#include "records/numbering.h"
#include "records/save.h"
#include "records/commit.h"
#include "records/displaykinds.h"
#include "uicommon/LimitedField.h"
#include "ui/uiservice.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QMenu>
#include <QScopeGuard>

namespace startpages {

using namespace datastore;

namespace du = databaseutils;

void cloneitemonscreen()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = stampdate(now);
    const QString time = stamptime(now);
    // The source item is stored as shown before its boxes are overwritten;
    // one the page refused to store stays as it is.
    if (!updateornot())
        return;
    mainwin::main &w = mainwin::instance();
    // The next number no item holds: one typed by hand earlier is passed
    // over, so the copy is not refused as a duplicate.
    const QString id = nextfreeserialnumber(QStringLiteral("item"), nullptr);
    // Every number is taken: the page keeps the item it shows, rather than
    // showing its copy under another item's id.
    bool taken = false;
    try {
        taken = !id.trimmed().isEmpty() && recordalreadyexists(QStringLiteral("items"), id, 2);
    } catch (const RecordCheckFailed &) {
        // Logged by the look-up; the store below says it.
    }
    if (taken) {
        ui::msgbox(QStringLiteral("Every %1 number the serial number settings allow is in use; no copy was made.")
                       .arg(init::data1title.toLower()));
        return;
    }
    w.Itemfield(0)->setText(id);
    w.Itemfield(29)->setText(QStringLiteral("1"));
    w.Itemfield(15)->setText(QStringLiteral("0"));
    w.Itemfield(35)->setText(QString());
    w.Itemfield(7)->setText(QStringLiteral("NEW"));
    w.Itemfield(13)->setText(date);
    w.Itemfield(14)->setText(time);
    w.Itemfield(28)->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('|') + time);
    w.ScreenText(26)->setText(QStringLiteral("Created: ") + date);
    // The copy is a new item, never booked: the loan of the one copied (due
    // back, booked on, the holder) is that item's alone, as for Duplicate.
    for (int n : {9, 10, 11, 12})
        w.Itemfield(n)->setText(QString());
    w.copycat(5)->setText(QString());
    dbaddrecord(QStringLiteral("items"));
}

bool createnewitem(const QString &id)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (id.trimmed().isEmpty())
        return false;
    try {
        du::DbHandle db;
        // Closed however the insert ends.
        const auto closeDb = qScopeGuard([&db] { du::dbclose(db); });
        db = du::dbopen(init::dbNames.itemsbase);
        bool stored = false;
        if (db) {
            const QString date = stampdate(now);
            const QString time = stamptime(now);
            stored = du::datasqlexecute(db, QStringLiteral("INSERT INTO items (itemfield0, itemfield36) VALUES (?, ?)"),
                                        {id, du::textvalue()});
            if (stored) {
                // Counted and current only once the row is there.
                init::numitems += 1;
                currentitemdbindex = id;
                du::datasqlexecute(db,
                                   QStringLiteral("UPDATE items SET itemfield7 = ?, itemfield13 = ?, itemfield14 = ?, "
                                                  "itemfield28 = ?, itemfield29 = ? WHERE itemfield0 = ?"),
                                   {QStringLiteral("NEW"), date, time, date + QLatin1Char('|') + time,
                                    QStringLiteral("1"), id});
            }
        }
        init::saveprefs();
        return stored;
    } catch (...) {
        errors::logCaught("createnewitem");
        ui::msgbox(QStringLiteral("Error adding record"));
        init::saveprefs();
        return false;
    }
}

void installCloneMenu(mainwin::main &w)
{
    // The id box offers the clone beside Copy and Paste; the other item
    // boxes offer Copy and Paste.
    w.setHandler(QStringLiteral("Itemfield_ConstructContextualMenu"), [](mainwin::ControlEvent &e) {
        if (!e.menu)
            return;
        e.menu->addAction(QStringLiteral("Copy"));
        e.menu->addAction(QStringLiteral("Paste"));
        if (e.index == 0) {
            e.menu->addSeparator();
            e.menu->addAction(QStringLiteral("Clone ") + wordforms::titleCase(init::data1title) +
                              QStringLiteral(" With Next Serial Number"));
        }
        e.result = true;
    });
    w.setHandler(QStringLiteral("Itemfield_ContextualMenuAction"), [](mainwin::ControlEvent &e) {
        if (!e.item)
            return;
        auto *box = qobject_cast<QLineEdit *>(e.control);
        const QString chosen = e.item->text();
        if (chosen == QLatin1String("Copy")) {
            if (box && QGuiApplication::clipboard())
                QGuiApplication::clipboard()->setText(box->hasSelectedText() ? box->selectedText() : box->text());
        } else if (chosen == QLatin1String("Paste")) {
            if (box && !box->isReadOnly())
                box->paste();
        } else if (e.index == 0 && chosen.startsWith(QLatin1String("Clone "))) {
            cloneitemonscreen();
        }
    });
}

} // namespace startpages
