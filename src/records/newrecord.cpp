// A new record on the details page the main window shows: the page emptied,
// the next automatic id proposed (the numbering is not moved; it moves when
// a record is stored under exactly that id), the kind's defaults filled in.
// The record is stored when the page is left, or at once in multi-item
// entry mode.
#include "records/datastore.h"

#include "state/dictionary.h"
#include "records/recordscreen.h"
#include "records/datastorelinks.h"
#include "records/save.h"
#include "records/numbering.h"
#include "records/displaykinds.h"

#include <QDateTime>

namespace datastore {

namespace du = databaseutils;
using recordkinds::RecordKind;

namespace {

bool boolPreference(const QString &key)
{
    return Dictionary::boolOf(init::prefsdictionary.Lookup(key, false));
}

} // namespace

void addnewrecord()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = stampdate(now);
    ScreenState &s = screenState();
    const RecordKind *k = recordkinds::byPage(recordscreen()->shownPage());
    if (!k)
        return;
    const du::DbHandle db = du::dbopen(k->base());
    clearscreen(k->clearCode);
    // Records typed by hand (or brought in under their own ids) may hold the
    // numbers the counter comes to: New offers the first number none holds,
    // rather than a taken one that would be refused at every press.
    k->setText(0, nextfreeserialnumber(QLatin1String(k->counter), db));
    if (k->number == 0) {
        k->setText(29, QStringLiteral("1"));
        k->setText(15, QStringLiteral("0"));
        k->setText(35, QString());
        k->setText(7, QStringLiteral("NEW"));
        k->setText(13, date);
        k->setText(14, stamptime(now));
    }
    bool taken = true;
    try {
        taken = insertsteps()->recordalreadyexists(k->tableName(), k->idText(), 0);
    } catch (const RecordCheckFailed &) {
        // Said and logged: the page goes back as for a taken id.
    }
    if (taken) {
        s.newrec = 0;
        recordscreen()->showPage(init::mainscreen);
        du::dbclose(db);
        return;
    }
    if (import != 0) {
        du::dbclose(db);
        return;
    }
    if (boolPreference(QStringLiteral("selectid")))
        k->focus(0, true);
    else if (k->number == 0 && boolPreference(QStringLiteral("copyloc")))
        k->focus(2, true);
    else
        k->focus(1);
    recordscreen()->setPageLine(k->createdLabel, QStringLiteral("Created: ") + date);
    k->picture() = QImage();

    if (k->number == 0) {
        if (!s.gloc.isEmpty()) {
            k->setText(35, s.gloc);
            dbaddrecord(k->tableName());
            s.newrec = 0;
        }
        recordscreen()->repaint();
    } else {
        recordscreen()->repaint();
        if (!s.gloc.isEmpty()) {
            dbaddrecord(k->tableName());
            s.newrec = 0;
        }
    }
    du::dbclose(db);
}

} // namespace datastore
