// Record display: one item, user or location on its details page, chosen by
// its id (dbitemgoto) or by its position in its table or in the last find
// (dbgoto). Both load a row the same way: the field boxes, the "Created: "
// caption and the picture, then the page's lists by the preferences.
#include "records/datastore.h"
#include "state/yield.h"
#include "state/wordforms.h"
#include "ui/uiservice.h"

#include "state/dictionary.h"
#include "db/quiet.h"
#include "db/schema.h"
#include "records/recordscreen.h"
#include "records/save.h"
#include "records/datastorelinks.h"
#include "records/displaykinds.h"
#include "records/picturedecode.h"
#include "records/picturestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QtDebug>

#include <optional>

namespace datastore {

namespace du = databaseutils;
using recordkinds::RecordKind;

namespace {

// Thrown where a load cannot go on (a column the row lacks, a picture file
// that cannot be written): the load ends there, silently.
struct LoadStopped {};

void yieldToEvents(int ms = 0)
{
    if (!QCoreApplication::instance())
        return;
    if (ms > 0)
        yielding::pump(ms);
    else
        yielding::yield();
}

// A stored value as a box shows it: trimmed, the stored quoting undone and,
// where asked, the stray U+00C2 of text that went through a Latin-1 reading
// of UTF-8 removed ("Â£5", "Â°C", "Â" before a no-break space). Only an Â
// before a character of U+0080 to U+00BF is one: those are the second
// bytes of such a pair, which no word writes after a capital Â. A real Â
// ("Âmbito") is a letter of the record and stays; removing it here would
// store the word without it at the next Update.
QString shownText(const QString &stored, bool dropCircumflexA)
{
    QString v = sqlunescape(stored.trimmed());
    if (dropCircumflexA) {
        for (qsizetype i = v.size() - 2; i >= 0; --i) {
            const char16_t next = v.at(i + 1).unicode();
            if (v.at(i) == QChar(0x00C2) && next >= 0x80 && next <= 0xBF)
                v.remove(i, 1);
        }
    }
    return v;
}

// The creation stamp (date "|" time, as stored) as its caption shows it.
QString createdCaption(const QString &stamp)
{
    const int bar = stamp.indexOf(QLatin1Char('|'));
    return QStringLiteral("Created: ") + (bar < 0 ? stamp : stamp.left(bar));
}

QString columnText(const du::RecordSetPtr &rs, const RecordKind &k, int n)
{
    const du::FieldPtr f = du::getfield(rs, k.column(n));
    if (!f)
        throw LoadStopped{};
    return f->StringValue();
}

void fillBox(const du::RecordSetPtr &rs, const RecordKind &k, int n, bool dropCircumflexA, bool yield = true)
{
    // Every fill raises the box's text change, also when the text is the one
    // shown before: the pages' status lines follow each fill.
    const QString stored = columnText(rs, k, n);
    k.setText(n, shownText(stored, dropCircumflexA), true);
    // What the box shows of the row is what a commit compares it with.
    ScreenState::ShownRecord &shown = screenState().loaded[k.number];
    shown.boxes.insert(n, k.text(n));
    shown.stored.insert(n, stored);
    if (yield)
        yieldToEvents();
}

// The current row of rs into the kind's page.
void loadFields(const du::RecordSetPtr &rs, const RecordKind &k)
{
    // A load that stops part way leaves the page holding no record as
    // stored: its next commit writes every box, as one of a page filled
    // some other way.
    ScreenState::ShownRecord &shown = screenState().loaded[k.number];
    shown = {};
    for (int n = 0; n <= k.lastLoopColumn; ++n)
        fillBox(rs, k, n, true);
    recordscreen()->setPageLine(k.createdLabel, createdCaption(columnText(rs, k, k.createdColumn)));
    if (k.number != 0) {
        shown.id = k.text(0);
        return;
    }
    for (int n = 19; n <= 25; ++n)
        fillBox(rs, k, n, true);
    fillBox(rs, k, 29, false, false);
    fillBox(rs, k, 36, false, false);
    // Older records kept the long notes in field 8, whose box is hidden.
    // The notes box then holds another text than the row's: the next
    // commit stores the notes where they belong now.
    if (const QString eight = k.text(8); !eight.isEmpty()) {
        k.setText(36, eight);
        k.setText(8, QString());
    }
    for (int n = 31; n <= 35; ++n)
        fillBox(rs, k, n, true);
    shown.id = k.text(0);
}

// The record's picture into the kind's slot.
void loadPicture(const du::DbHandle &db, const RecordKind &k, const QString &id, bool pause)
{
    QImage image;
    QByteArray digest;
    if (!readStoredPicture(db, k.number, id, image, pause, &digest))
        throw LoadStopped{};
    k.picture() = image;
    screenState().loaded[k.number].picture = image;
    screenState().loaded[k.number].pictureDigest = digest;
    recordscreen()->pictureChanged(k.number);
}

int &positionOf(const RecordKind &k)
{
    ScreenState &s = screenState();
    return k.number == 0 ? s.currentitem : k.number == 1 ? s.currentperson : s.currentlocation;
}

int intPreference(const QString &key, const QString &fallback)
{
    return Dictionary::intOf(init::prefsdictionary.Lookup(key, fallback));
}

// The item page's detail panel code for the preference "itemdefault"; -1
// leaves the panel as it is.
int detailPanelCode(int itemdefault)
{
    switch (itemdefault) {
    case 0:
        return 0;
    case 1:
    case 3:
        return 11;
    case 2:
        return 2;
    case 4:
        return 12;
    case 5:
        return 13;
    case 6:
        return 14;
    default:
        return -1;
    }
}

// What follows a load: the current id from the page, and the item page's
// detail panel or the user's or location's item list.
void afterLoad(const RecordKind &k)
{
    const QString id = k.idText();
    if (k.number == 0) {
        currentitemdbindex = id;
        const int code = detailPanelCode(intPreference(QStringLiteral("itemdefault"), QStringLiteral("1")));
        if (ItemDetailPanels *panels = recordscreen()->itemDetailPanels(); panels && code >= 0)
            panels->doitemslayer(code);
    } else if (k.number == 1) {
        const QString item = wordforms::titleCase(init::data1title) + screenState().ending;
        const QString user = wordforms::titleCase(init::data2title);
        if (intPreference(QStringLiteral("userdefault"), QStringLiteral("1")) == 0) {
            recordscreen()->setPageLine(9, item + QStringLiteral(" This ") + user + QStringLiteral(" Has Had"));
            historylists()->getuseritems(id);
        } else {
            recordscreen()->setPageLine(9, item + QStringLiteral(" Currently With This ") + user);
            historylists()->getuseritemscurrent(id, recordscreen()->detailsList(1));
        }
        currentuserdbindex = id;
    } else {
        historylists()->getlocitems(id);
        currentlocdbindex = id;
    }
}

} // namespace

bool readStoredPicture(const du::DbHandle &db, int kind, const QString &id, QImage &image, bool pause,
                       QByteArray *digest)
{
    image = QImage();
    if (!db)
        return false;
    // A table that cannot be read shows no picture, as a record without one.
    const StoredPicture stored = readRecordPicture(*db, kind, id);
    // The page stays live while a record loads; the picture is already
    // this record's own bytes.
    if (pause)
        yieldToEvents(1);
    image = stored.image;
    if (digest)
        *digest = stored.selected ? stored.digest : QByteArray();
    return true;
}

void limitfields(int kind, const du::DbHandle &open)
{
    const RecordKind &k = kind == 0 ? recordkinds::Items : kind == 1 ? recordkinds::Users : recordkinds::Locations;
    // A local file holds any text whole; nothing to read there.
    QHash<QString, int> widths;
    if (dbconn.server != 0) {
        // A record shown reads the widths afresh on its open connection (a
        // column may have been widened meanwhile); an emptied page takes
        // those last read of the same server, database and table.
        static QHash<QString, QHash<QString, int>> known;
        const QString key = QStringList{QString::number(dbconn.server), QString::number(dbconn.servertype),
                                        dbconn.host, k.base(), k.tableName()}
                                .join(QChar(0x1f));
        // A database that did not answer is asked again by the next record
        // shown, not by every emptying of the page.
        static QSet<QString> unread;
        if (const auto found = known.constFind(key); !open && found != known.constEnd()) {
            widths = *found;
        } else if (open || !unread.contains(key)) {
            du::DbHandle db = open;
            std::optional<du::Quiet> quiet;
            if (!db) {
                quiet.emplace();
                db = du::dbopen(k.base());
            }
            if (db && du::columnwidths(db, k.tableName(), widths)) {
                known.insert(key, widths);
                unread.remove(key);
            } else {
                unread.insert(key);
                qWarning().noquote() << "The widths of the columns of" << k.tableName()
                                     << "could not be read; the page's own limits stand:"
                                     << (db ? db->ErrorMessage() : QStringLiteral("the database could not be opened"));
                widths.clear();
                // The record's own reading goes on over the connection.
                if (db && db == open)
                    db->clearError();
            }
            if (db && db != open)
                du::dbclose(db);
        }
    }
    for (int n = 0; n <= 36; ++n)
        recordscreen()->limitField(k.number, n, widths.value(k.column(n).toLower(), 0));
}

namespace {

// Says, and logs, that the record of id (a record at a position, when id
// is empty) could not be read.
void unreadSaid(const RecordKind &k, const QString &id, const du::DbHandle &db)
{
    const QString why =
        db->ErrorMessage().isEmpty() ? QStringLiteral("the database refused the read.") : db->ErrorMessage();
    qWarning().noquote() << "The" << k.tableName() << "record" << id << "could not be read:" << why;
    ui::msgbox(id.isEmpty() ? QStringLiteral("The %1s could not be read, so no other %1 is shown: %2").arg(k.word(), why)
                            : QStringLiteral("The %1 \"%2\" could not be read, so it is not shown: %3")
                                  .arg(k.word(), id, why));
}

} // namespace

bool dbitemgoto(const QString &id, const QString &kind, int position)
{
    const RecordKind *k = recordkinds::byTable(kind);
    if (!k)
        return true;
    const du::DbHandle db = du::dbopen(k->base());
    const QString before = k->currentId();
    if (!db)
        return false;  // the open has said why
    k->currentId() = id;
    du::RecordSetPtr rs;
    try {
        limitfields(k->number, db);
        rs = du::datasqlselect(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(k->tableName(), k->column(0)),
                               {id});
        if (!rs) {
            // A record that could not be read is no record missing: the page
            // goes on showing the one it showed, under its own id, and the
            // user is told why the step did not happen.
            k->currentId() = before;
            unreadSaid(*k, id, db);
            du::dbclose(db);
            return false;
        }
        if (!rs->atEOF())
            loadFields(rs, *k);
        else
            // The page goes on showing the boxes of the record before, which
            // are no row of this id.
            screenState().loaded[k->number] = {};
        if (rs) {
            rs->Close();
            rs.reset();
        }
        loadPicture(db, *k, id, true);
        du::dbclose(db);
        if (position >= 0) {
            positionOf(*k) = position;
            afterLoad(*k);
        }
    } catch (...) {
        if (rs)
            rs->Close();
        du::dbclose(db);
        ui::tellCaught("dbitemgoto");
        return false;
    }
    return true;
}

void rereadShownRecord(const QString &id, const QString &kind)
{
    const RecordKind *k = recordkinds::byTable(kind);
    if (!k)
        return;
    ScreenState::ShownRecord &shown = screenState().loaded[k->number];
    if (!shown.holds(id.trimmed()) || !shown.holds(k->idText().trimmed()))
        return;
    const du::DbHandle db = du::dbopen(k->base());
    if (!db)
        return;
    du::RecordSetPtr rs;
    try {
        rs = du::datasqlselect(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(k->tableName(), k->column(0)),
                               {shown.id});
        if (rs && !rs->atEOF()) {
            const QList<int> boxes = shown.boxes.keys();
            for (const int n : boxes) {
                const QString loaded = shown.boxes.value(n);
                if (n == 0 || k->text(n) != loaded)
                    continue;
                const du::FieldPtr f = du::getfield(rs, k->column(n));
                if (!f)
                    continue;
                // As the load shows the row (the stock and notes boxes keep
                // every character).
                const QString stored = shownText(f->StringValue(), n != 29 && n != 36);
                if (stored == loaded)
                    continue;
                k->setText(n, stored, true);
                shown.boxes.insert(n, k->text(n));
            }
        }
        if (rs) {
            rs->Close();
            rs.reset();
        }
        du::dbclose(db);
        if (ItemDetailPanels *panels = recordscreen()->itemDetailPanels()) {
            if (k->number == 0)
                panels->relistBookedItem(shown.id);
            else if (k->number == 1)
                panels->relistBookedUser(shown.id);
        }
    } catch (...) {
        if (rs)
            rs->Close();
        du::dbclose(db);
        ui::tellCaughtLater("the details page of a record a browser booked");
    }
}

bool recordOnFile(const QString &id, const QString &kind)
{
    const RecordKind *k = recordkinds::byTable(kind);
    if (!k)
        return false;
    try {
        if (recordalreadyexists(kind, id, 1))
            return true;
    } catch (const RecordCheckFailed &) {
        // The look-up said why it could not be made.
        return false;
    }
    ui::msgbox(QStringLiteral("The %1 \"%2\" cannot be found.").arg(k->word(), id));
    return false;
}

void dbgoto(int position, const QString &kind, int flag)
{
    const RecordKind *k = recordkinds::byTable(kind);
    if (!k)
        return;
    const du::DbHandle db = du::dbopen(k->base());
    const bool lastFind = flag == 1;
    const du::BoundQuery query =
        lastFind ? searchquery : du::BoundQuery(QStringLiteral("SELECT * FROM ") + k->tableName());
    const int before = positionOf(*k);
    positionOf(*k) = position;
    if (!db)
        return;
    du::RecordSetPtr rs;
    try {
        limitfields(k->number, db);
        rs = du::datasqlselect(db, query.sql, query.values);
        if (!rs) {
            // Unread records are no end of the table: the page keeps the
            // record it shows, at its place, and the user is told why it
            // did not move.
            positionOf(*k) = before;
            unreadSaid(*k, QString(), db);
            du::dbclose(db);
            return;
        }
        if (!rs->atEOF()) {
            // The hidden numbering row holds the next ids and is no record:
            // it takes no position wherever the table's order puts it (made
            // after the first records on a local file, after an id such as
            // "#5" in a server's order). Counted as a record, it was shown
            // on the page, and the last record, past the count, was never
            // reached.
            const auto passNumbering = [&rs] {
                while (!rs->atEOF()) {
                    const du::FieldPtr first = rs->IdxField(1);
                    if (!first || first->StringValue() != QLatin1String("*****"))
                        return;
                    rs->MoveNext();
                }
            };
            rs->MoveFirst();
            passNumbering();
            for (int step = 0; step < position && !rs->atEOF(); ++step) {
                rs->MoveNext();
                passNumbering();
                yieldToEvents();
            }
            if (rs->atEOF()) {
                // Past the end: only the position has changed.
                rs->Close();
                du::dbclose(db);
                return;
            }
            loadFields(rs, *k);
            rs->Close();
            rs.reset();
            loadPicture(db, *k, k->idText(), false);
        }
        if (rs) {
            rs->Close();
            rs.reset();
        }
        du::dbclose(db);
        afterLoad(*k);
        recordscreen()->repaint();
    } catch (...) {
        if (rs)
            rs->Close();
        du::dbclose(db);
        ui::tellCaught("dbgoto");
    }
}

} // namespace datastore
