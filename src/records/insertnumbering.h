#pragma once
// The picture store of record insertion and saving.
#include "db/database.h"

#include <QImage>
#include <QString>

namespace datastore {

// Stores (or, for a null picture, removes) a record's picture; kind 0
// item, 1 user, 2 location; an empty path means "temp.jpg" in the
// preferences folder.
void AddPictureToDatabase(const databaseutils::DbHandle &db, const QString &id, const QImage &picture, int kind,
                          const QString &path);

} // namespace datastore
