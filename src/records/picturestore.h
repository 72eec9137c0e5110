#pragma once
// Record pictures in the database: one row per record id in the kind's
// picture table (databaseutils::picturetablename: kind 0 item, 1 user,
// 2 location), the picture's JPEG bytes in its Picture column, as Base64
// text on an ODBC connection to SQL Server.
//
// Pictures never pass through a file: a store encodes the picture into
// bytes in memory and a read decodes the bytes it selected, through the one
// bounded decoder (picturedecode.h). A store yields to the event loop once,
// so the window stays live; whatever runs meanwhile (another store, a page
// load, a label) has its own bytes and cannot hand its picture to this
// record.
#include "state/runstate.h"
#include "db/database.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>

namespace datastore {

// The picture as JPEG bytes at the image writer's default quality, its
// transparent parts laid on white; empty for a null picture or one the
// writer refuses.
QByteArray jpegBytes(const QImage &picture);

// The value the Picture column takes for these bytes on the current
// connection (Base64 text on an ODBC connection to SQL Server).
QVariant storedPictureValue(const QByteArray &jpeg);

// The bytes a Picture column holds, in the form storedPictureValue wrote
// them; an ODBC driver that hands a binary column over as its SQL text form
// X'hex' is read back to the bytes it stands for.
QByteArray storedPictureBytes(const databaseutils::DatabaseField &field);
QByteArray storedPictureBytes(const databaseutils::DatabaseField &field, const RunSettings &settings);

// Stores (or, for a null picture, removes) a record's picture: its one row
// replaced, or made. False when the database refused (it has said why) or
// the picture could not be encoded.
bool AddPictureToDatabase(const databaseutils::DbHandle &db, const QString &id, const QImage &picture, int kind);

// A stored value of this many bytes or fewer is no picture.
inline constexpr int kMinPictureBytes = 101;

struct StoredPicture {
    bool selected = false; // false when the picture table could not be read
    bool present = false;  // the record has a row
    QImage image;          // null for no row, a too-short value or a refusal
    QString refusal;       // why the decoder refused the stored bytes
    // What the row held, as a digest of its bytes ("none" for no row): two
    // reads that give the same digest read the same picture.
    QByteArray digest;
};
// The digest a read would give once these bytes are stored (a null
// picture removes the row).
QByteArray storedPictureDigest(const QImage &picture);
// The stored picture of the record: the row read and its bytes decoded
// within the decoder's bounds. A refused picture is logged once, naming
// the record.
// tablePrefix names the database before the table on a connection opened
// for another one ("`halvxusers`." on a server).
StoredPicture readRecordPicture(databaseutils::Database &db, int kind, const QString &id,
                                const QString &tablePrefix = QString());
// The same on the connection settings a caller was handed.
StoredPicture readRecordPicture(databaseutils::Database &db, int kind, const QString &id, const QString &tablePrefix,
                                const RunSettings &settings);

} // namespace datastore
