#pragma once
// The least of the automatic numbering, the duplicate-id test and the
// picture store that record insertion needs, until the numbering and the
// picture store of their own areas land. They are reached through the links
// of datastorelinks.h, whose defaults point here; when the real routines are
// built they take over the links (and these go).
//
// To be made one with the numbering (getserialnumber, serialinc,
// recordalreadyexists) and the picture store (AddPictureToDatabase).
#include "db/database.h"

#include <QImage>
#include <QString>

namespace datastore::standin {

// The running number written with that many digits: the last `digits`
// characters of "000000000000000000000" followed by the number.
QString paddednumber(qint64 number, int digits);

QString getserialnumber(const QString &counter, const databaseutils::DbHandle &db);
void serialinc(const QString &counter, const databaseutils::DbHandle &db);
bool recordalreadyexists(const QString &table, const QString &id, int mode);
void AddPictureToDatabase(const databaseutils::DbHandle &db, const QString &id, const QImage &picture, int kind,
                          const QString &path);

} // namespace datastore::standin
