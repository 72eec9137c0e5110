/*
 * Fills the lists and the popup menu from which a field of the item, user or location records is
 * picked. The list side builds its rows as plain names first and then puts them into a table or a
 * tree, while the popup works from caption slots and gives each row a tag, since its text alone
 * does not carry the slot number. Both choose the record kind from the table name, ignoring letter
 * case.
 */
#include "personality/pickers.h"
#include "state/yield.h"

#include "state/runstate.h"
#include "personality/fieldlists.h"
#include "uicommon/popmenu.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <QTreeWidget>

namespace importstuff {

using personality::caption;

QStringList fieldNameListRows(const QString &table)
{
    // Any table name other than "items" or "users", an unknown or empty one included, gives the
    // location fields; fillfieldnamepopup instead leaves its menu empty for an unknown name.
    QString kind = QStringLiteral("Location");
    const bool items = table.compare(QLatin1String("items"), Qt::CaseInsensitive) == 0;
    if (items)
        kind = QStringLiteral("Item");
    else if (table.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0)
        kind = QStringLiteral("User");

    QStringList rows;
    for (const QString &name : fieldNamesFromPersonality(kind)) {
        if (!name.isEmpty())
            rows << name;
        yielding::yield();
    }
    if (items) {
        rows << QStringLiteral("Status");
        for (int slot : {29, 30, 31, 32, 35})
            rows << caption(slot);
        rows << QStringLiteral("Loaned To") << QStringLiteral("Due Back") << QStringLiteral("Booking Date")
             << QStringLiteral("Booking Time") << QStringLiteral("Updated Date") << QStringLiteral("Updated Time");
    }
    return rows;
}

// A null list, or a view that is neither a table nor a tree widget, is left untouched.
void fillfieldnamelist(QAbstractItemView *list, const QString &table)
{
    if (auto *t = qobject_cast<QTableWidget *>(list)) {
        t->setRowCount(0);
        const QStringList rows = fieldNameListRows(table);
        // Only widened, so a list set up with more columns keeps them; both of the first two
        // columns receive the same name.
        if (t->columnCount() < 2)
            t->setColumnCount(2);
        for (const QString &name : rows) {
            const int r = t->rowCount();
            t->insertRow(r);
            t->setItem(r, 0, new QTableWidgetItem(name));
            t->setItem(r, 1, new QTableWidgetItem(name));
        }
    } else if (auto *tree = qobject_cast<QTreeWidget *>(list)) {
        tree->clear();
        const QStringList rows = fieldNameListRows(table);
        if (tree->columnCount() < 2)
            tree->setColumnCount(2);
        for (const QString &name : rows)
            tree->addTopLevelItem(new QTreeWidgetItem(QStringList{name, name}));
    }
}

void fillfieldnamepopup(popmenu *menu, const QString &table)
{
    if (!menu)
        return;
    menu->DeleteAllRows();
    auto add = [menu](const QString &text, const QString &tag) {
        menu->Addrow(text);
        // The tag belongs to the row just added, so Addrow must come first.
        menu->RowTag[menu->Count - 1] = tag;
    };
    const bool items = table.compare(QLatin1String("items"), Qt::CaseInsensitive) == 0;
    const bool users = table.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0;
    const bool locations = table.compare(QLatin1String("locations"), Qt::CaseInsensitive) == 0;
    // An empty range: with an unknown table the loop below never runs and the menu stays cleared.
    int first = 0, last = -1;
    if (items) {
        first = 0;
        last = 9;
    } else if (users) {
        first = 9;
        last = 26;
    } else if (locations) {
        first = 75;
        last = 92;
    }

    for (int i = first; i <= last; ++i) {
        QString text;
        QString tag = QString::number(i);
        if (items) {
            // Positions 7 and 8 trade captions and carry tags of their own: i = 7 adds caption(8)
            // tagged "36", i = 8 adds caption(7) tagged "16".
            if (i == 7) {
                text = caption(8);
                tag = QStringLiteral("36");
            } else if (i == 8) {
                text = caption(7);
                tag = QStringLiteral("16");
            } else if (i == 9) {
                text = init::tagora != 1 ? QStringLiteral("Status") : QString();
            } else {
                text = caption(i);
            }
        } else {
            // Slot 21 is held back here and added after the loop, so it ends up last in the user
            // menu.
            if (i == 21)
                continue;
            text = caption(i);
        }
        // Blank captions get no row, so a row's position does not give its slot; the tag has to be
        // read.
        if (!text.isEmpty())
            add(text, tag);
        yielding::yield();
    }

    if (users) {
        add(caption(21), QStringLiteral("21"));
    } else if (items) {
        for (int i = 119; i <= 125; ++i) {
            const QString text = caption(i);
            if (!text.isEmpty())
                add(text, QString::number(i - 100));
            // Slots 119 to 125 are tagged 100 lower, so caption(119) carries "19" and caption(125)
            // "25".
            yielding::yield();
        }
        if (init::tagora != 1) {
            for (int slot : {29, 31, 32, 35})
                add(caption(slot), QString::number(slot));
            add(QStringLiteral("Loaned To"), QStringLiteral("43"));
            add(QStringLiteral("Due Back"), QStringLiteral("40"));
            add(QStringLiteral("Booking Date"), QStringLiteral("41"));
            add(QStringLiteral("Booking Time"), QStringLiteral("42"));
        }
    }
}

} // namespace importstuff
