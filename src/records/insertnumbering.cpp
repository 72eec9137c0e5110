// The picture store: one row per record id in the kind's picture table.
#include "records/insertnumbering.h"

#include "db/databaseutils.h"
#include "db/schema.h"
#include "records/datastore.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace datastore {

namespace du = databaseutils;

void AddPictureToDatabase(const du::DbHandle &db, const QString &id, const QImage &picture, int kind,
                          const QString &path)
{
    if (!db)
        return;
    const QString table = du::picturetablename(kind);
    if (picture.isNull()) {
        du::datasqlexecute(db, QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(table), {id});
        return;
    }
    const QString file = path.isEmpty() ? QDir(init::prefolder).filePath(QStringLiteral("temp.jpg")) : path;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "JPG") || !out.commit()) {
        ui::msgbox(QStringLiteral("The picture could not be written to ") + file);
        return;
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = in.readAll();
    in.close();
    // Base64 text on an ODBC connection to SQL Server, the bytes elsewhere;
    // the display reads the same table in the same form.
    const QVariant value = (server == 2 && du::servertype == 0) ? QVariant(QString::fromLatin1(bytes.toBase64()))
                                                                 : QVariant(bytes);
    const du::RecordSetPtr rs =
        du::datasqlselect(db, QStringLiteral("SELECT ID FROM %1 WHERE ID = ?").arg(table), {id});
    const bool exists = rs && !rs->atEOF();
    if (rs)
        rs->Close();
    if (exists)
        du::datasqlexecute(db, QStringLiteral("UPDATE %1 SET Picture = ? WHERE ID = ?").arg(table), {value, id});
    else
        du::datasqlexecute(db, QStringLiteral("INSERT INTO %1 (ID, Picture) VALUES (?, ?)").arg(table), {id, value});
}

} // namespace datastore
