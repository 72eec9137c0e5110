#include "records/hotsync.h"

#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "personality/personalityfiles.h"
#include "records/bulkrun.h"
#include "records/count.h"
#include "records/datastore.h"
#include "records/numbering.h"
#include "records/openlayout.h"
#include "state/csvtext.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <memory>
#include <optional>
#include <vector>

namespace datastore {

namespace du = databaseutils;

namespace {

const QString kInProgress = QStringLiteral("Mobile Syncronisation In Progress...");

QString field(const CSVRecordSet &rs, int n)
{
    const CSVFieldPtr f = rs.IdxField(n);
    return f ? f->StringValue() : QString();
}

bool blankRecord(const CSVRecordSet &rs)
{
    for (int f = 1; f <= rs.FieldCount(); ++f)
        if (!rs.IdxField(f)->StringValue().isEmpty())
            return false;
    return true;
}

QString statusOf(const QString &received)
{
    if (received.isEmpty() || received.compare(QLatin1String("In"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("IN");
    if (received.compare(QLatin1String("New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NEW");
    if (received.compare(QLatin1String("Out"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("OUT");
    return received;
}

// A value-list file's lines for the form file: "|" before each line and
// one after the last; an empty list reads as one empty line. None when
// the file is not there or cannot be read. A list that is there but cannot
// be opened or read to its end (a disk or share that fails) would reach
// the handheld as no list, or as the part read before the failure, with
// nobody told: its name goes into unreadable.
std::optional<QString> listSection(const QString &path, QStringList &unreadable)
{
    QFile f(path);
    const auto refused = [&] {
        if (QFileInfo::exists(path))
            unreadable << QStringLiteral("\"%1\" (%2)").arg(QFileInfo(path).fileName(), f.errorString());
        return std::nullopt;
    };
    if (!f.open(QIODevice::ReadOnly))
        return refused();
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return refused();
    QStringList lines = personality::valueListText(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QString out;
    for (const QString &line : std::as_const(lines))
        out += QLatin1Char('|') + line;
    return out + QLatin1Char('|');
}

// The file of that name in the folder, its name matched ignoring letter
// case as the folders this format comes from did: a returned file copied
// from a memory card as "HALVEXPTM.TXT" is the handheld's file, and an
// export replaces "halvexmtp.txt" rather than leaving a second, older item
// file beside the new one.
QString listFile(const QDir &folder, const QString &name)
{
    if (QFileInfo(folder.filePath(name)).isFile())
        return folder.filePath(name);
    for (const QString &entry : folder.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return folder.filePath(name);
}

// The form file's text; the value lists that are there but could not be
// read go into unreadable.
QString formText(const QStringList &captions, QStringList &unreadable)
{
    QString text;
    for (int i = 0; i < 9; ++i)
        text += captions.value(i) + QLatin1Char('|');
    text += QLatin1Char('\r');
    const QDir folder(personality::GetDataListFolder());
    // A personality without its value-list folder gives no list lines.
    if (!folder.exists())
        return text;
    const auto section = [&](const QString &header, const QString &file) {
        const std::optional<QString> lines = listSection(listFile(folder, file), unreadable);
        text += lines ? header + *lines + QLatin1Char('\r') : QStringLiteral("\r");
    };
    section(QStringLiteral("7:Users:"), QStringLiteral("userlist"));
    for (int n = 1; n <= 8; ++n)
        section(QStringLiteral("7:datalist%1:").arg(n), QStringLiteral("datalist%1").arg(n));
    return text;
}

// itemfield36 for the handheld: its first 48 characters, each line end
// (CR, LF or CR LF) as "-".
QString notesField(const QString &notes)
{
    QString cut = notes.left(48);
    cut.replace(QLatin1String("\r\n"), QLatin1String("-"));
    cut.replace(QLatin1Char('\r'), QLatin1Char('-'));
    cut.replace(QLatin1Char('\n'), QLatin1Char('-'));
    return cut;
}

// The files, each written whole; none is put in place unless every one
// could be written.
bool writeAll(const QDir &folder, const std::vector<std::pair<QString, QByteArray>> &files)
{
    std::vector<std::unique_ptr<QSaveFile>> out;
    for (const auto &[name, bytes] : files) {
        auto f = std::make_unique<QSaveFile>(listFile(folder, name));
        if (!f->open(QIODevice::WriteOnly) || f->write(bytes) != bytes.size())
            return false;
        out.push_back(std::move(f));
    }
    bool ok = true;
    for (auto &f : out)
        ok = f->commit() && ok;
    return ok;
}

// The columns an item goes to the handheld with, the id first.
const char *const kExportColumns = "itemfield0, itemfield1, itemfield2, itemfield3, itemfield4, itemfield5, "
                                   "itemfield6, itemfield16, itemfield36, itemfield7";

// The ids of the items whose exported values hold a NUL, as the server
// finds them. MariaDB's ODBC driver hands a text back cut at its first NUL:
// read through it, such an item would look clean, go to the handheld cut
// and come back to overwrite the whole value with the cut one.
QSet<QString> idsHoldingNul(const du::DbHandle &db)
{
    QSet<QString> ids;
    if (db->serverType() != 2 || du::sqlServerOf(db) != 1)
        return ids;
    QStringList tests;
    for (const QString &c : QString::fromLatin1(kExportColumns).split(QStringLiteral(", ")))
        tests << QStringLiteral("INSTR(%1, ?) > 0").arg(c);
    const QVariantList nul(tests.size(), QString(QChar(0)));
    const du::RecordSetPtr rs = du::datasqlselect(
        db, QStringLiteral("SELECT itemfield0 FROM items WHERE itemfield0 <> '*****' AND (%1)").arg(tests.join(QStringLiteral(" OR "))),
        nul);
    for (; rs && !rs->atEOF(); rs->MoveNext())
        if (const du::FieldPtr f = rs->IdxField(1))
            ids.insert(f->StringValue());
    if (rs)
        rs->Close();
    return ids;
}

SyncOutcome exportItems(const QDir &folder, const QStringList &captions)
{
    SyncOutcome out;
    out.started = true;
    const du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    if (!db)
        return out;
    QByteArray items;
    const QSet<QString> cutAtNul = idsHoldingNul(db);
    const du::RecordSetPtr rs = du::datasqlselect(
        db, QStringLiteral("SELECT %1 FROM items WHERE itemfield0 <> '*****'").arg(QLatin1String(kExportColumns)));
    // Items that could not be read are no empty list: written so, the
    // handheld would be sent no items at all, and nobody told.
    if (!rs) {
        const QString why = db->ErrorMessage();
        du::dbclose(db);
        ui::msgbox(QStringLiteral("The %1s could not be read (%2). The files for the handheld were not written.")
                       .arg(init::data1title, why));
        return out;
    }
    bulk::Yield yield;
    QStringList withNul;
    for (; rs && !rs->atEOF(); rs->MoveNext()) {
        QStringList fields{QString()};
        for (int c = 1; c <= 10; ++c) {
            const du::FieldPtr f = rs->IdxField(c);
            const QString stored = f ? f->StringValue() : QString();
            // Ids are stored as typed; the other values in the stored form,
            // their double quotes doubled and nothing else changed, which
            // the import applies again: undo exactly that, so every id and
            // value comes back from the handheld as it left.
            const QString v = c == 1 ? stored : shownform(stored);
            fields << (c == 9 ? notesField(v) : v);
        }
        fields << QString();
        // The returned file would be refused whole as no text file: the
        // item stays off the handheld and the user is told which.
        if (fields.join(QString()).contains(QChar(0)) || cutAtNul.contains(fields.at(1))) {
            withNul << fields.at(1);
            yield();
            continue;
        }
        items += (csvtext::record(fields) + QLatin1Char('\r')).toUtf8();
        if (++out.records % 50 == 0)
            ui::service().progressSetCaption(
                kInProgress + QStringLiteral("\rNow syncronising item %1").arg(out.records));
        yield();
    }
    if (rs)
        rs->Close();
    du::dbclose(db);
    QStringList unreadable;
    const QByteArray form = formText(captions, unreadable).toUtf8();
    const bool written = writeAll(folder, {{QStringLiteral("HalvexC.txt"), QByteArrayLiteral("OOU")},
                                           {QStringLiteral("HalvexFormMTP.txt"), form},
                                           {QStringLiteral("HalvexMTP.txt"), items}});
    if (!written) {
        ui::msgbox(QStringLiteral("The files for the handheld could not be written in \"%1\".")
                       .arg(QDir::toNativeSeparators(folder.absolutePath())));
        return out;
    }
    if (!unreadable.isEmpty())
        ui::msgbox((unreadable.size() == 1 ? QStringLiteral("The value list %1 could not be read: the handheld's form "
                                                            "has no entries for it. Export again once it can be read.")
                                           : QStringLiteral("The value lists %1 could not be read: the handheld's form "
                                                            "has no entries for them. Export again once they can be read."))
                       .arg(unreadable.join(QStringLiteral(", "))));
    if (!withNul.isEmpty())
        ui::msgbox((withNul.size() == 1 ? QStringLiteral("The %1 %2 holds a NUL character, which the handheld cannot "
                                                         "send back: it was left out of the files for the handheld.")
                                        : QStringLiteral("The %1s %2 hold a NUL character, which the handheld cannot "
                                                         "send back: they were left out of the files for the handheld."))
                       .arg(init::data1title,
                            QStringLiteral("\"") + withNul.join(QStringLiteral("\", \"")) + QStringLiteral("\"")));
    out.done = true;
    return out;
}

SyncOutcome importItems(const QString &path)
{
    SyncOutcome out;
    if (!QFileInfo(path).isFile()) {
        ui::msgbox(QStringLiteral("Mobile Syncronisation cancelled no file chosen"));
        return out;
    }
    out.started = true;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite)) {
            ui::msgbox(QStringLiteral("No Data To Import Please HotSync Your Palm"));
            return out;
        }
        if (bulk::binaryFile(path)) {
            ui::msgbox(QStringLiteral("\"%1\" is not a text file. Nothing was imported.").arg(QFileInfo(path).fileName()));
            return out;
        }
    }
    bulk::repairLastLine(path);
    CSVRecordSet rs(path, CSVRecordSet::anyName, bulk::kRecordLimit);
    while (!rs.atEOF() && !rs.Overlong() && blankRecord(rs))
        rs.MoveNext();
    // A file that fails as it is read is said by the run below, not taken
    // for an empty one.
    if (rs.atEOF() && rs.ReadFailure().isEmpty()) {
        ui::msgbox(QStringLiteral("Mobile Syncronisation cancelled"));
        return out;
    }
    datastore::import = 1;
    ui::service().progressShow(kInProgress);
    bulk::Unit unit(init::dbNames.itemsbase);
    bulk::Yield yield;
    bool numbered = false;
    QString failure;
    bool held = false;
    try {
        unit.open();
        int line = 0;
        for (; !rs.atEOF(); rs.MoveNext(), yield()) {
            line = rs.RecordIndex + 1;
            bulk::refuseOverlong(rs);
            if (blankRecord(rs))
                continue;
            const QString why = QStringLiteral("Error in syncronised data at line %1").arg(line);
            if (rs.FieldCount() < 8)
                throw bulk::Stop{why};
            const QString id = bulk::storedId(field(rs, 2));
            // The numbering row is no item: an item file written before it
            // was left out of the export holds it, and the handheld sends it
            // back. It is passed over, neither stored over nor a reason to
            // refuse the items around it.
            if (id == QLatin1String("*****"))
                continue;
            if (id.isEmpty())
                throw bulk::Stop{why};
            const QDateTime now = QDateTime::currentDateTime();
            QStringList columns;
            QVariantList values;
            const auto set = [&](int n, const QString &v) {
                columns << QStringLiteral("itemfield%1").arg(n);
                values << du::textvalue(v);
            };
            for (int n = 1; n <= 6; ++n)
                set(n, storedform(field(rs, n + 2)));
            if (rs.FieldCount() > 8)
                set(16, storedform(field(rs, 9)));
            const du::RecordSetPtr found =
                unit.select(QStringLiteral("SELECT itemfield0, itemfield36 FROM items WHERE itemfield0 = ?"), {id});
            const bool known = found && !found->atEOF();
            // The handheld holds only the note's first 48 characters, its
            // line ends as "-": a note it sends back as it received it is
            // unchanged there, and the whole note stays. Taken as sent, every
            // exchange would cut each longer note and join its lines.
            const du::FieldPtr note = known ? found->IdxField(2) : du::FieldPtr();
            const bool noteAsSent = note && field(rs, 10) == notesField(shownform(note->StringValue()));
            if (found)
                found->Close();
            if (rs.FieldCount() > 9 && !noteAsSent)
                set(36, storedform(field(rs, 10)));
            set(7, storedform(statusOf(rs.FieldCount() > 10 ? field(rs, 11) : QString())));
            set(13, stampdate(now));
            set(14, stamptime(now));
            if (known) {
                QStringList sets;
                for (const QString &c : std::as_const(columns))
                    sets << c + QStringLiteral(" = ?");
                values << id;
                unit.exec(QStringLiteral("UPDATE items SET %1 WHERE itemfield0 = ?").arg(sets.join(QStringLiteral(", "))),
                          values, why);
            } else {
                // A new item: one row with its values; an empty note when
                // the record brings none.
                if (!columns.contains(QLatin1String("itemfield36"))) {
                    columns << QStringLiteral("itemfield36");
                    values << du::textvalue();
                }
                columns.prepend(QStringLiteral("itemfield0"));
                values.prepend(id);
                QStringList marks;
                for (qsizetype i = 0; i < columns.size(); ++i)
                    marks << QStringLiteral("?");
                unit.exec(QStringLiteral("INSERT INTO items (%1) VALUES (%2)")
                              .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          values, why);
            }
            // The handheld used the next automatic id: numbering moves past it.
            if (id.compare(datastore::nextIds.item.prefix + datastore::nextIds.item.body + datastore::nextIds.item.suffix, Qt::CaseInsensitive) == 0) {
                serialinc(QStringLiteral("item"), unit.db());
                numbered = true;
            }
            ++out.records;
            ui::service().progressSetCaption(kInProgress + QStringLiteral("\rNow syncronising item %1").arg(out.records));
        }
        bulk::refuseUnread(rs);
        unit.commit();
        out.done = true;
    } catch (const bulk::Stop &stop) {
        // The messages below end the sentence themselves.
        failure = stop.why;
        held = stop.held;
        if (failure.endsWith(QLatin1Char('.')))
            failure.chop(1);
    } catch (...) {
        failure = QStringLiteral("Error in syncronised data at line %1").arg(rs.RecordIndex + 1);
    }
    const bool kept = !unit.transactional();
    unit.close();
    rs.Close();
    ui::service().progressClose();
    if (!out.done) {
        // Rows another station held undid the whole exchange: the database
        // layer's sentence says already that nothing was stored.
        if (held && !kept)
            ui::msgbox(failure + QLatin1Char('.'));
        else if (kept && out.records > 0)
            ui::msgbox(QStringLiteral("%1. The %2 records before it were kept.").arg(failure).arg(out.records));
        else
            ui::msgbox(failure + QStringLiteral(". Nothing was imported."));
        // The counter went back with the rows: read it again.
        if (numbered && !kept)
            getserialnumber(QStringLiteral("item"));
        if (!kept)
            out.records = 0;
    }
    if (datastore::import == 2)
        ui::msgbox(QStringLiteral("Duplicated id numbers were found. Could not update some records. Please check serial "
                                  "number settings."));
    datastore::import = 0;
    // The count as the record list's filter flag on the editor's layout
    // says (an import runs from a menu or a window, never inside a listing
    // or a print, so that is the layout the engine works on meanwhile).
    init::numitems = dbcount(QStringLiteral("items"));
    return out;
}

// The exchange folder as the folders this format comes from find it: a
// "korvane hotsync" made by hand, or left by the handheld's software, is
// that folder, not one to make a second, empty one beside.
QString existingFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return path;
    const QDir parent = info.dir();
    for (const QString &entry : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return parent.filePath(entry);
    return path;
}

} // namespace

QString exchangefolder(const QString &sptdata)
{
    if (sptdata.isEmpty())
        return QDir(QDir::homePath()).filePath(QStringLiteral("Korvane Hotsync"));
    if (sptdata.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(sptdata);
    const QStringList names = sptdata.split(QLatin1Char(':'));
    for (const QString &n : names)
        if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
            return {};
    return QLatin1Char('/') + names.join(QLatin1Char('/'));
}

SyncOutcome syncronisemobile(int mode, const QStringList &captions)
{
    static bool running = false;
    if (running || (mode != 0 && mode != 1))
        return {};
    const bulk::Running done(running);
    const QString sptdata = init::prefsdictionary.Lookup(QStringLiteral("sptdata"), QString()).toString();
    const QString named = exchangefolder(sptdata);
    const QString folder = named.isEmpty() ? named : existingFolder(named);
    if (folder.isEmpty()) {
        ui::msgbox(QStringLiteral("The exchange folder \"%1\" is no folder. Set it in the preferences.").arg(sptdata));
        return {};
    }
    // Only the exchange folder itself is made. A folder above it that is
    // not there is a disk or share that is not connected: made anew, the
    // export would go into a folder of that name on this disk, where the
    // handheld's side never looks, and say nothing.
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QFileInfo(folder).isDir() && !QFileInfo(parent).isDir()) {
        ui::msgbox(QStringLiteral("The folder \"%1\" that holds the exchange folder is not there. Connect the disk "
                                  "or share it is on, or set another exchange folder in the preferences.")
                       .arg(QDir::toNativeSeparators(parent)));
        return {};
    }
    if (!QDir().mkpath(folder)) {
        ui::msgbox(QStringLiteral("There is no Korvane Hotsync folder on your hard drive, please create one"));
        return {};
    }
    if (mode == 1)
        return exportItems(QDir(folder), captions);
    return importItems(listFile(QDir(folder), QStringLiteral("HalvexPTM.txt")));
}

} // namespace datastore
