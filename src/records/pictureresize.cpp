// The picture resizing run.
#include "records/pictureresize.h"
#include "state/yield.h"

#include "db/databaseutils.h"
#include "db/quiet.h"
#include "db/schema.h"
#include "records/datastore.h"
#include "records/picturestore.h"
#include "state/runstate.h"
#include "uicommon/drawutils.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <cmath>

namespace datastore {

namespace du = databaseutils;

namespace {

void yieldNow()
{
    if (QCoreApplication::instance())
        yielding::yield();
}

int startOffset(const QString &text)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n) || n < 1)
        return 0;
    return n > 1e9 ? 1000000000 : static_cast<int>(n);
}

// The copy's database with its items and pictures tables, made when
// missing; none (after a message) when it cannot be had.
du::DbHandle openTarget()
{
    if (datastore::dbconn.server == 2) {
        // One shared database holds every table there: the copy would be the
        // items database itself.
        ui::msgbox(QStringLiteral("The pictures can only be resized into a database of their own, which an ODBC "
                                  "connection does not give."));
        return nullptr;
    }
    if (datastore::dbconn.server == 0 && !QFileInfo::exists(du::localdbpath(kResizedItemsBase)))
        du::createnewdb(kResizedItemsBase);
    else if (datastore::dbconn.server == 1)
        if (const du::DbHandle serverDb =
                du::openMYSQLDatabase(datastore::dbconn.host, QString(), datastore::dbconn.dbusername, datastore::dbconn.dbpassword)) {
            du::datasqlexecute(serverDb, QStringLiteral("CREATE DATABASE IF NOT EXISTS ") +
                                             du::quoteIdentifier(kResizedItemsBase, 1) +
                                             QStringLiteral(" CHARACTER SET utf8mb4"));
            du::dbclose(serverDb);
        }
    const du::DbHandle target = du::dbopen(kResizedItemsBase);
    if (target)
        du::dbcreatetablesOn(target, QStringLiteral("items"));
    return target;
}

// Every column of the source row into the copy's row of the same id: the
// row replaced when it is there, made when it is not.
bool copyItem(const du::DbHandle &target, const du::RecordSetPtr &row)
{
    const du::FieldPtr idField = row->Field(QStringLiteral("itemfield0"));
    if (!idField)
        return false;
    const QString id = idField->StringValue();
    QStringList columns;
    QVariantList values;
    for (int c = 1; c <= row->FieldCount(); ++c) {
        const du::FieldPtr f = row->IdxField(c);
        if (!f || f->Name().compare(QLatin1String("itemfield0"), Qt::CaseInsensitive) == 0)
            continue;
        columns << du::quoteIdentifier(f->Name(), datastore::dbconn.server);
        values << f->Value();
    }
    const du::RecordSetPtr there =
        du::datasqlselect(target, QStringLiteral("SELECT itemfield0 FROM items WHERE itemfield0 = ?"), {id});
    const bool exists = there && !there->atEOF();
    if (there)
        there->Close();
    if (exists) {
        if (columns.isEmpty())
            return true;
        values << id;
        return du::datasqlexecute(target,
                                  QStringLiteral("UPDATE items SET ") + columns.join(QStringLiteral(" = ?, ")) +
                                      QStringLiteral(" = ? WHERE itemfield0 = ?"),
                                  values);
    }
    columns.prepend(QStringLiteral("itemfield0"));
    values.prepend(id);
    return du::datasqlexecute(target,
                              QStringLiteral("INSERT INTO items (") + columns.join(QStringLiteral(", ")) +
                                  QStringLiteral(") VALUES (") +
                                  QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                                  QLatin1Char(')'),
                              values);
}

QImage resized(const QImage &source)
{
    QImage out(resizedPictureSize(source.size()), QImage::Format_RGB16);
    out.fill(Qt::white);
    QPainter p(&out);
    // Averaged down, as the wells make their pictures small: a painter's
    // smooth drawing samples a few dots of the source for each dot drawn,
    // and a photo many times wider than the copy came out in bands and
    // speckles.
    p.drawImage(QPoint(0, 0), out.size() == source.size() ? source : MainMod::averagedDown(source, out.size()));
    return out;
}

QString caption(const char *what, int count)
{
    return QStringLiteral("Updating In Progress...\rNow updating %1 in %2 %3")
        .arg(QLatin1String(what), init::data1title)
        .arg(count);
}

// One store into the copy. Rows another station keeps held there are not
// said by the database layer (its words would say nothing was stored, while
// the rows before it are): the run stops at the item and says so once. Any
// other refusal is shown as the database gives it, and the run goes on.
template <typename Store>
bool intoCopy(const du::DbHandle &target, const QString &id, ResizeCounts &counts, Store store)
{
    bool ok = false;
    {
        const du::Quiet quiet;
        ok = store();
    }
    if (ok)
        return true;
    if (target->HeldRows())
        counts.heldAt = id;
    else if (!target->ErrorMessage().isEmpty())
        ui::msgbox(target->ErrorMessage());
    return false;
}

QString report(const ResizeCounts &c, int from)
{
    QString text = from == 0
                       ? QStringLiteral("%1 items copied and %2 pictures resized into the database %3.")
                             .arg(c.items)
                             .arg(c.pictures)
                             .arg(kResizedItemsBase)
                       : QStringLiteral("%1 pictures resized into the database %2, after the first %3.")
                             .arg(c.pictures)
                             .arg(kResizedItemsBase)
                             .arg(c.skipped);
    if (c.unreadable > 0)
        text += QStringLiteral(" %1 pictures could not be read and were left out.").arg(c.unreadable);
    if (!c.heldAt.isEmpty())
        text = QStringLiteral("Another station was changing the item \"%1\" in the database %2 and did not let go "
                              "of it in time, so the resize stopped there. Run it again in a moment.\r")
                   .arg(c.heldAt, kResizedItemsBase) +
               text;
    return text;
}

} // namespace

QSize resizedPictureSize(const QSize &size)
{
    if (size.width() <= kResizedPictureWidth)
        return size;
    // Rounded in whole numbers: 151 wide gives 150, never 149.
    const qint64 h = (qint64(size.height()) * kResizedPictureWidth * 2 + size.width()) / (qint64(size.width()) * 2);
    return {kResizedPictureWidth, int(std::max<qint64>(1, h))};
}

ResizeCounts resizepictures(const QString &fromRecord)
{
    ResizeCounts counts;
    const int from = startOffset(fromRecord);
    const du::DbHandle target = openTarget();
    if (!target)
        return counts;
    ui::UiService &progress = ui::service();
    progress.progressShow(QStringLiteral("Updating In Progress..."));
    du::DbHandle source;
    du::RecordSetPtr rows;
    try {
        source = du::dbopen(init::dbNames.itemsbase);
        if (source) {
            counts.ran = true;
            if (from == 0) {
                rows = du::datasqlselect(source, QStringLiteral("SELECT * FROM items"));
                for (; rows && !rows->atEOF() && counts.heldAt.isEmpty(); rows->MoveNext()) {
                    const du::FieldPtr id = rows->Field(QStringLiteral("itemfield0"));
                    if (intoCopy(target, id ? id->StringValue() : QString(), counts,
                                 [&] { return copyItem(target, rows); }))
                        ++counts.items;
                    if (counts.items % 50 == 0) {
                        progress.progressSetCaption(caption("data", counts.items));
                        yieldNow();
                    }
                }
                if (rows)
                    rows->Close();
                rows.reset();
            }
            // The ids first, then one picture at a time: the pictures are
            // never all in memory together.
            QStringList ids;
            rows = du::datasqlselect(source, QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(du::picturetablename(0)));
            for (; rows && !rows->atEOF(); rows->MoveNext())
                if (const du::FieldPtr f = rows->IdxField(1))
                    ids << f->StringValue();
            if (rows)
                rows->Close();
            rows.reset();
            counts.skipped = int(std::min<qsizetype>(from, ids.size()));
            int passed = counts.skipped;
            for (qsizetype i = counts.skipped; i < ids.size() && counts.heldAt.isEmpty(); ++i) {
                const StoredPicture stored = readRecordPicture(*source, 0, ids.at(i));
                if (stored.image.isNull())
                    ++counts.unreadable;
                else if (intoCopy(target, ids.at(i), counts,
                                  [&] { return AddPictureToDatabase(target, ids.at(i), resized(stored.image), 0); }))
                    ++counts.pictures;
                if (++passed % 50 == 0) {
                    progress.progressSetCaption(caption("pictures", passed));
                    yieldNow();
                }
            }
        }
    } catch (...) {
        // A failing database ends the run; what was written stays.
        if (rows)
            rows->Close();
        ui::tellCaught("picture resize");
    }
    du::dbclose(source);
    du::dbclose(target);
    progress.progressClose();
    if (counts.ran)
        ui::msgbox(report(counts, from));
    return counts;
}

} // namespace datastore
