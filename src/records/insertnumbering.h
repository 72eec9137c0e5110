#pragma once
// The picture store of record insertion and saving, reached through the
// links of datastorelinks.h, whose default points here.
#include "db/database.h"

#include <QImage>
#include <QString>

namespace datastore::standin {

void AddPictureToDatabase(const databaseutils::DbHandle &db, const QString &id, const QImage &picture, int kind,
                          const QString &path);

} // namespace datastore::standin
