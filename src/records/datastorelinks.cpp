#include "records/datastorelinks.h"

#include "mainwindow/mainwindow.h"
#include "mainwindow/kinds.h"
#include "records/datastore.h"
#include "records/displaykinds.h"
#include "records/insertnumbering.h"
#include "records/numbering.h"
#include "records/save.h"
#include "ui/common/Canvas.h"

namespace datastore {

namespace {

// The commit step as far as the record layer needs it: a new record on a
// details page is stored, an edited one saved, and the flags cleared.
void commitShownRecord()
{
    mainwin::main &w = mainwin::instance();
    const int page = w.TabPanel1()->value();
    const recordkinds::RecordKind *k = recordkinds::byPage(page);
    if (w.newrec == 1) {
        if (k) {
            QWidget *banner = k->number == 0   ? static_cast<QWidget *>(w.itemlabels())
                              : k->number == 1 ? static_cast<QWidget *>(w.userlabels())
                                               : static_cast<QWidget *>(w.locationlabels());
            if (!banner || banner->isHidden())
                dbaddrecord(k->tableName());
        }
        w.newrec = 0;
    } else if (w.update == 1) {
        if (k && recordlinks().dbupdate)
            recordlinks().dbupdate(k->tableName());
        w.update = 0;
    }
}

RecordLayerLinks defaults()
{
    RecordLayerLinks l;
    l.doitemslayer = [](int) {};
    l.getuseritems = [](const QString &) {};
    l.getuseritemscurrent = [](const QString &, kinds::Listbox *) {};
    l.getlocitems = [](const QString &) {};
    l.updateornot = commitShownRecord;
    l.dbupdate = [](const QString &table) { dbupdate(table); };
    l.getserialnumber = getserialnumber;
    l.recordalreadyexists = recordalreadyexists;
    l.serialinc = serialinc;
    l.AddPictureToDatabase = standin::AddPictureToDatabase;
    return l;
}

} // namespace

RecordLayerLinks &recordlinks()
{
    static RecordLayerLinks links = defaults();
    return links;
}

void resetRecordLinks() { recordlinks() = defaults(); }

} // namespace datastore
