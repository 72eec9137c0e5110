// The record stamps: the dates and times written into the last-updated and
// creation fields of a record, all taken from one reading of the clock.
#include "records/datastore.h"

#include "db/schema.h"

#include <QDateTime>
#include <QLocale>

namespace datastore {

QString stampdate(const QDateTime &moment) { return QLocale::system().toString(moment.date(), QLocale::ShortFormat); }

QString stamptime(const QDateTime &moment) { return QLocale::system().toString(moment.time(), QLocale::ShortFormat); }

QString stampseconds(const QDateTime &moment)
{
    const QTime t = moment.time();
    return QString::number(databaseutils::totalseconds(moment.date(), t.hour(), t.minute(), t.second()));
}

} // namespace datastore
