// The least of the automatic numbering, the duplicate-id test and the
// picture store (see insertnumbering.h).
//
// Each kind's table holds one hidden row whose id is "*****": field 1 the
// number of digits, field 2 the running number, field 3 the prefix, field 4
// the suffix. The preferences and the data layer's id parts follow it.
#include "records/insertnumbering.h"

#include "app/state/dictionary.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "records/datastore.h"
#include "records/displaykinds.h"
#include "records/numbering.h"
#include "records/save.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace datastore::standin {

namespace du = databaseutils;

QString paddednumber(qint64 number, int digits) { return datastore::padrunningnumber(QString::number(number), digits); }

// The numbering and the duplicate-id test are those of numbering.h and
// save.h; record insertion reaches them under these names.
QString getserialnumber(const QString &counter, const du::DbHandle &given)
{
    return datastore::getserialnumber(counter, given);
}

void serialinc(const QString &counter, const du::DbHandle &given) { datastore::serialinc(counter, given); }

bool recordalreadyexists(const QString &table, const QString &id, int mode)
{
    return datastore::recordalreadyexists(table, id, mode);
}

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

} // namespace datastore::standin
