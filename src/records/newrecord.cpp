// A new record on the details page the main window shows: the page emptied,
// the next automatic id proposed (the numbering is not moved; it moves when
// a record is stored under exactly that id), the kind's defaults filled in.
// The record is stored when the page is left, or at once in multi-item
// entry mode.
#include "records/datastore.h"

#include "state/dictionary.h"
#include "uitable/kinds.h"
#include "records/mainscreen.h"
#include "records/datastorelinks.h"
#include "records/numbering.h"
#include "records/displaykinds.h"

#include <QDateTime>
#include <QLineEdit>

namespace datastore {

namespace du = databaseutils;
using recordkinds::RecordKind;

namespace {

bool boolPreference(const QString &key)
{
    return Dictionary::boolOf(init::prefsdictionary.Lookup(key, false));
}

void focusWithText(QLineEdit *box)
{
    box->setFocus();
    box->selectAll();
}

} // namespace

void addnewrecord()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = stampdate(now);
    datastore::MainScreen &w = datastore::mainScreen();
    const RecordKind *k = recordkinds::byPage(w.TabPanel1()->value());
    if (!k)
        return;
    const du::DbHandle db = du::dbopen(k->base());
    clearscreen(k->clearCode);
    k->idBox()->setText(getserialnumber(QLatin1String(k->counter), db));
    if (k->number == 0) {
        k->box(29)->setText(QStringLiteral("1"));
        k->box(15)->setText(QStringLiteral("0"));
        k->box(35)->setText(QString());
        k->box(7)->setText(QStringLiteral("NEW"));
        k->box(13)->setText(date);
        k->box(14)->setText(stamptime(now));
    }
    if (insertsteps()->recordalreadyexists(k->tableName(), k->idBox()->text(), 0)) {
        w.newrec = 0;
        w.TabPanel1()->setValue(init::mainscreen);
        du::dbclose(db);
        return;
    }
    if (import != 0) {
        du::dbclose(db);
        return;
    }
    if (boolPreference(QStringLiteral("selectid")))
        focusWithText(k->idBox());
    else if (k->number == 0 && boolPreference(QStringLiteral("copyloc")))
        focusWithText(k->box(2));
    else
        k->box(1)->setFocus();
    w.ScreenText(k->createdLabel)->setText(QStringLiteral("Created: ") + date);
    k->picture() = QImage();

    if (k->number == 0) {
        if (!w.gloc.isEmpty()) {
            k->box(35)->setText(w.gloc);
            dbaddrecord(k->tableName());
            w.newrec = 0;
        }
        w.screenWidget()->update();
    } else {
        w.screenWidget()->update();
        if (!w.gloc.isEmpty()) {
            dbaddrecord(k->tableName());
            w.newrec = 0;
        }
    }
    du::dbclose(db);
}

} // namespace datastore
