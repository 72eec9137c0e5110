// The picture store and its one reader.
#include "records/picturestore.h"
#include "state/yield.h"

#include "db/databaseutils.h"
#include "db/schema.h"
#include "records/datastore.h"
#include "records/picturedecode.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QImageWriter>
#include <QPainter>

namespace datastore {

namespace du = databaseutils;

namespace {

bool base64Dialect(const Connection &conn) { return conn.server == 2 && conn.servertype == 0; }
bool base64Dialect() { return base64Dialect(runSettings().connection); }

const char *kindWord(int kind)
{
    static const char *const words[] = {"item", "user", "location"};
    return words[kind >= 0 && kind <= 2 ? kind : 0];
}

} // namespace

QByteArray jpegBytes(const QImage &picture)
{
    if (picture.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // JPEG keeps no transparency: the clear margins of a fitted item picture
    // (and a transparent PNG's background) would come back black. They are
    // laid on white, as the picture looks on the page and on a label.
    QImage opaque = picture;
    if (picture.hasAlphaChannel()) {
        opaque = QImage(picture.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter g(&opaque);
        g.drawImage(0, 0, picture);
    }
    if (!writer.write(opaque))
        return {};
    return bytes;
}

QVariant storedPictureValue(const QByteArray &jpeg)
{
    return base64Dialect() ? QVariant(QString::fromLatin1(jpeg.toBase64())) : QVariant(jpeg);
}

QByteArray storedPictureBytes(const du::DatabaseField &field) { return storedPictureBytes(field, runSettings()); }

QByteArray storedPictureBytes(const du::DatabaseField &field, const RunSettings &settings)
{
    if (base64Dialect(settings.connection))
        return QByteArray::fromBase64(field.StringValue().toLatin1());
    if (settings.connection.server == 2 && field.Value().typeId() != QMetaType::QByteArray) {
        const QString t = field.StringValue();
        if (t.size() >= 3 && t.startsWith(QLatin1String("X'"), Qt::CaseInsensitive) && t.endsWith(QLatin1Char('\'')))
            return QByteArray::fromHex(t.mid(2, t.size() - 3).toLatin1());
    }
    return field.BytesValue();
}

bool AddPictureToDatabase(const du::DbHandle &db, const QString &id, const QImage &picture, int kind)
{
    if (!db)
        return false;
    const QString table = du::picturetablename(kind);
    if (picture.isNull())
        return du::datasqlexecute(db, QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {id});
    const QByteArray jpeg = jpegBytes(picture);
    if (jpeg.isEmpty())
        return false;
    // Encoding a large picture takes a moment: the window gets a turn. The
    // bytes are this store's own, whatever runs meanwhile.
    if (QCoreApplication::instance())
        yielding::pump(10);
    const QVariant value = storedPictureValue(jpeg);
    const du::RecordSetPtr rs =
        du::datasqlselect(db, QStringLiteral("SELECT ID FROM %1 WHERE ID = ?").arg(table), {id});
    const bool exists = rs && !rs->atEOF();
    if (rs)
        rs->Close();
    if (exists)
        return du::datasqlexecute(db, QStringLiteral("UPDATE %1 SET Picture = ? WHERE ID = ?").arg(table), {value, id});
    return du::datasqlexecute(db, QStringLiteral("INSERT INTO %1 (ID, Picture) VALUES (?, ?)").arg(table), {id, value});
}

QByteArray storedPictureDigest(const QImage &picture)
{
    return picture.isNull() ? QByteArray("none") : QCryptographicHash::hash(jpegBytes(picture), QCryptographicHash::Sha1);
}

StoredPicture readRecordPicture(du::Database &db, int kind, const QString &id, const QString &tablePrefix)
{
    return readRecordPicture(db, kind, id, tablePrefix, runSettings());
}

StoredPicture readRecordPicture(du::Database &db, int kind, const QString &id, const QString &tablePrefix,
                                const RunSettings &settings)
{
    StoredPicture out;
    const QString sql =
        QStringLiteral("SELECT Picture FROM %1%2 WHERE ID = ?").arg(tablePrefix, du::picturetablename(kind, settings));
    // A local file keeps the statement prepared: the booking page asks it
    // at every scan of a user or an item.
    const du::RecordSetPtr rs = db.serverType() == 0 ? db.SQLSelectKept(sql, {id}) : db.SQLSelect(sql, {id});
    if (!rs)
        return out;
    out.selected = true;
    QByteArray bytes;
    if (!rs->atEOF()) {
        out.present = true;
        if (const du::FieldPtr f = rs->Field(QStringLiteral("Picture")))
            bytes = storedPictureBytes(*f, settings);
    }
    rs->Close();
    out.digest = out.present ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha1) : QByteArray("none");
    if (bytes.size() < kMinPictureBytes)
        return out;
    // Decoded once for the run, however many labels or page visits ask.
    const PictureRead read = decodePicture(bytes, QStringLiteral("%1 \"%2\"").arg(QLatin1String(kindWord(kind)), id));
    out.image = read.image;
    out.refusal = read.refusal;
    return out;
}

} // namespace datastore
