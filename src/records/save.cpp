#include "records/save.h"

#include "state/exceptions.h"
#include "state/numbertext.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "records/datastorelinks.h"
#include "records/insertnumbering.h"
#include "records/picturestore.h"
#include "records/recordscreen.h"
#include "records/savekinds.h"
#include "ui/uiservice.h"
#include "state/clock.h"

#include <QLocale>
#include <QScopeGuard>
#include <QtDebug>
#include <QStringList>
#include <QVariantList>

namespace datastore {

namespace du = databaseutils;
using savekinds::Kind;

namespace {

QString duplicatedMessage(const Kind &k)
{
    return QStringLiteral("Duplicated number for %1. Could not update record.  Please check serial number settings.")
        .arg(QLatin1String(k.noun));
}

struct Assignments {
    QStringList columns;
    QVariantList values;
    QList<int> boxes; // the page's box of each column; -1 for a stamp or mark
    void set(const QString &column, const QVariant &value, int box = -1)
    {
        columns << column;
        values << (value.typeId() == QMetaType::QString ? du::textvalue(value.toString()) : value);
        boxes << box;
    }
};

// The text of box n of the kind's page; a missing box ends the save.
QString boxText(const Kind &k, int n)
{
    const std::optional<QString> text = k.fieldText(n);
    if (!text)
        throw std::runtime_error("details page without box " + std::to_string(n));
    return *text;
}

// The kind's page against the record it showed. Two stations may show one
// record and each store an edit of it: a commit writes the boxes whose
// text changed since the record was shown (typed, or filled in by the
// page), so that what the other station stored in the others stands. A
// page that holds no record as stored (its load stopped, its first store
// was refused) has every box written.
struct Page {
    const Kind &k;
    const ScreenState::ShownRecord *shown; // none: every box is written

    Page(const Kind &kind, const QString &key) : k(kind), shown(nullptr)
    {
        const ScreenState::ShownRecord &record = screenState().loaded[kind.number];
        if (record.holds(key))
            shown = &record;
    }
    QString text(int n) const { return boxText(k, n); }
    bool changed(int n) const
    {
        if (!shown)
            return true;
        const auto was = shown->boxes.constFind(n);
        return was == shown->boxes.constEnd() || *was != text(n);
    }
    bool pictureChanged() const { return !shown || k.picture() != shown->picture; }
};

void boxes(Assignments &a, const Page &p, int from, int to)
{
    for (int n = from; n <= to; ++n) {
        if (p.changed(n))
            a.set(p.k.column(n), storedform(p.text(n)), n);
    }
}

// Whether the commit stores anything besides its stamps: a box's text or
// the picture.
bool anyEdit(const Assignments &a, const Page &p) { return !a.columns.isEmpty() || p.pictureChanged(); }

// The moment of the update in columns 21 to 23 of a user or location: date,
// time and total seconds.
void updateStamp(Assignments &a, const Kind &k, const QDateTime &moment)
{
    a.set(k.column(21), bookingforms::shortdate(moment.date()));
    a.set(k.column(22), bookingforms::shorttime(moment.time()));
    a.set(k.column(23), bookingforms::secondstext(moment));
}

// The columns of the item update in their order. The status and loan
// columns are left to the booking engine. The units in stock and the
// location, which bookings and moves change too, are like every box
// written only when the page holds another value than the one loaded with
// the record: a booking or a move made since, here or on another station,
// is not undone by a save that did not touch them.
void itemColumns(Assignments &a, const Page &p, const QDateTime &moment)
{
    boxes(a, p, 0, 6);
    boxes(a, p, 36, 36);
    boxes(a, p, 15, 16);
    if (p.changed(29)) {
        // An empty box is stored as one unit.
        const QString units = p.text(29);
        if (units.isEmpty()) {
            a.set(QStringLiteral("itemfield29"), QStringLiteral("1"), 29);
        } else {
            a.set(QStringLiteral("itemfield29"), storedform(units), 29);
            // More than one unit marks the item as a multi-unit item; the
            // mark is never taken away here.
            if (bookingforms::numberof(units) > 1)
                a.set(QStringLiteral("itemfield30"), QStringLiteral("M"));
        }
    }
    boxes(a, p, 19, 25);
    boxes(a, p, 31, 35);
    if (anyEdit(a, p)) {
        a.set(QStringLiteral("itemfield13"), bookingforms::shortdate(moment.date()));
        a.set(QStringLiteral("itemfield14"), bookingforms::shorttime(moment.time()));
    }
}

void userColumns(Assignments &a, const Page &p, const QDateTime &moment)
{
    boxes(a, p, 0, 20);
    // The deposit balance (field 24) is the deposits' own: a page shown
    // before a deposit must not write the old balance back over it.
    boxes(a, p, 25, 26);
    if (anyEdit(a, p))
        updateStamp(a, p.k, moment);
}

void locationColumns(Assignments &a, const Page &p, const QDateTime &moment)
{
    boxes(a, p, 0, 17);
    if (anyEdit(a, p))
        updateStamp(a, p.k, moment);
}

void recordColumns(Assignments &a, const Page &page, const QDateTime &moment)
{
    if (page.k.number == 0)
        itemColumns(a, page, moment);
    else if (page.k.number == 1)
        userColumns(a, page, moment);
    else
        locationColumns(a, page, moment);
}

// Whether the page holds anything to store for the record key: a box or
// the picture changed since it was shown, or no record shown as stored.
bool hasEdits(const Kind &k, const QString &key)
{
    const Page page(k, key);
    if (!page.shown)
        return true;
    Assignments a;
    recordColumns(a, page, label::now());
    return anyEdit(a, page);
}

// The boxes this commit writes whose column another station stored another
// value in since the page showed the record (or last stored it): the value
// the row holds now for each, empty when there is none. The same value as
// the one typed here is no clash. The row is read on the commit's own
// connection; a read that fails is logged and leaves the commit to the
// update, which says its own refusal.
QStringList storedElsewhere(const du::DbHandle &db, const Page &p, const Assignments &a, const QString &key)
{
    QStringList values;
    if (!p.shown)
        return values;
    QStringList columns;
    for (qsizetype i = 0; i < a.columns.size(); ++i) {
        if (a.boxes[i] >= 0 && p.shown->stored.contains(a.boxes[i]))
            columns << a.columns[i];
    }
    if (columns.isEmpty())
        return values;
    du::RecordSetPtr rs;
    const auto close = qScopeGuard([&rs] {
        if (rs)
            rs->Close();
    });
    {
        const du::Quiet quiet;
        db->clearError();
        rs = du::datasqlselect(db,
                               QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(columns.join(QStringLiteral(", ")), p.k.tableName(), p.k.idColumn()),
                               {key});
    }
    if (!rs || db->Error()) {
        qWarning().noquote() << "The" << p.k.noun << key
                             << "could not be read before its update:" << db->ErrorMessage();
        return values;
    }
    // Gone meanwhile: the update finds no row to change.
    if (rs->atEOF())
        return values;
    for (qsizetype i = 0; i < a.columns.size(); ++i) {
        const int box = a.boxes[i];
        if (box < 0 || !p.shown->stored.contains(box))
            continue;
        const du::FieldPtr f = du::getfield(rs, a.columns[i]);
        if (!f)
            continue;
        const QString now = f->StringValue();
        if (now != p.shown->stored.value(box) && now != a.values[i].toString())
            values << sqlunescape(now.trimmed());
    }
    return values;
}

// Whether the commit goes on over what another station (or a booking, which
// changes the units in stock) stored meanwhile in a box typed over here too:
// the person at the page is asked, since one of the two values is lost
// either way. A batch has no one to ask and stores its own, as every commit
// did before.
bool storesOverElsewhere(const du::DbHandle &db, const Page &p, const Assignments &a, const QString &key)
{
    if (datastore::import != 0)
        return true;
    const QStringList values = storedElsewhere(db, p, a, key);
    if (values.isEmpty())
        return true;
    QStringList quoted;
    for (const QString &v : values)
        quoted << QLatin1Char('"') + v + QLatin1Char('"');
    return datastore::yesnobox(
        QStringLiteral("The %1 \"%2\" was changed after this page showed it (at another station, or by a "
                       "booking), in a box you changed too: it now holds %3. Store your changes over it?")
            .arg(QLatin1String(p.k.noun), key, quoted.join(QStringLiteral(", "))),
        QStringLiteral("Changed Since Shown"));
}

bool pictureStoresOverElsewhere(const du::DbHandle &db, const Page &p, const QString &key)
{
    if (datastore::import != 0 || !p.shown || p.shown->pictureDigest.isEmpty())
        return true;
    const StoredPicture now = readRecordPicture(*db, p.k.number, key);
    // Unread, nothing tells of another station's picture: the store says
    // what the database makes of it.
    if (!now.selected || now.digest == p.shown->pictureDigest)
        return true;
    return datastore::yesnobox(QStringLiteral("The %1 \"%2\" was given another picture after this page showed it (at "
                                              "another station). Store your picture over it?")
                                   .arg(QLatin1String(p.k.noun), key),
                               QStringLiteral("Changed Since Shown"));
}

// An item's price box as the booking and the till read it: a price, and
// after a "-" a discount, an amount or a percentage ("12.50", "12.50-2",
// "12.50-10%"). They take a text that does not begin with a number for 0,
// so a price typed as words would book and sell the item for nothing. A
// currency sign before or after the amount, and the user's own number
// form, are kept as users keep their prices (the reports read them).
bool isAmount(QString text)
{
    text = text.trimmed();
    if (!text.isEmpty() && text.front().category() == QChar::Symbol_Currency)
        text.remove(0, 1);
    if (!text.isEmpty() && text.back().category() == QChar::Symbol_Currency)
        text.chop(1);
    text = text.trimmed();
    bool ok = false;
    for (const QLocale &form : {QLocale(), QLocale::system(), QLocale::c()}) {
        form.toDouble(text, &ok);
        if (ok)
            return true;
    }
    return false;
}
bool priceReadable(const QString &price)
{
    // Cut where the label's price codes cut it: an exponent's sign is no cut.
    const QStringList parts = numbertext::priceParts(price);
    const QString amount = parts.value(0).trimmed();
    QString discount = parts.size() > 1 ? parts.mid(1).join(QLatin1Char('-')).trimmed() : QString();
    if (discount.endsWith(QLatin1Char('%')))
        discount.chop(1);
    return (amount.isEmpty() || isAmount(amount)) && (discount.isEmpty() || isAmount(discount));
}

} // namespace

bool recordalreadyexists(const QString &kind, const QString &id, int mode)
{
    const Kind *k = savekinds::bytable(kind);
    if (!k)
        return false;
    const auto fail = [&](const QString &reason) {
        const QString text = QStringLiteral("Could not check whether the %1 \"%2\" is already on file: %3")
                                 .arg(QLatin1String(k->noun), id, reason);
        qWarning().noquote() << text;
        if (mode != 2 && datastore::import == 0)
            ui::msgbox(text);
        throw RecordCheckFailed(text.toStdString());
    };
    try {
        du::DbHandle db;
        du::RecordSetPtr rs;
        // Closed however the look-up ends.
        const auto close = qScopeGuard([&db, &rs] {
            if (rs)
                rs->Close();
            du::dbclose(db);
        });
        db = du::dbopen(k->base());
        if (!db) {
            const QString text = QStringLiteral("Could not check whether the %1 \"%2\" is already on file: the "
                                                "database could not be opened.")
                                     .arg(QLatin1String(k->noun), id);
            qWarning().noquote() << text;
            throw RecordCheckUnopened(text.toStdString());
        }
        db->clearError();
        rs = du::datasqlselect(db, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(k->tableName(), k->idColumn()),
                               {id});
        if (!rs || db->Error())
            fail(db->ErrorMessage().isEmpty() ? QStringLiteral("the database refused the look-up.")
                                              : db->ErrorMessage());
        const bool stored = !rs->atEOF();
        rs->Close();
        rs.reset();
        if (stored && mode == 0) {
            if (datastore::import == 0)
                ui::msgbox(duplicatedMessage(*k));
            else
                datastore::import = 2;
        }
        return stored;
    } catch (const RecordCheckFailed &) {
        throw;
    } catch (const std::logic_error &) {
        throw;
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    } catch (...) {
        fail(QStringLiteral("unknown error"));
    }
    return false;
}

bool dbupdate(const QString &kind)
{
    const Kind *k = savekinds::bytable(kind);
    try {
        du::DbHandle db;
        // Closed however the update ends.
        const auto closeDb = qScopeGuard([&db] { du::dbclose(db); });
        QString key;
        if (k) {
            key = k->currentId();
            const QString shown = boxText(*k, 0);
            // The page shows the record it loaded, nothing on it changed:
            // there is nothing to store, so nothing is read either, and the
            // page can be left while the database cannot be reached.
            if (!shown.trimmed().isEmpty() && shown.compare(key, Qt::CaseInsensitive) == 0 &&
                !hasEdits(*k, key))
                return true;
            // A look-up that fails is said once, below, with what became
            // of the edits.
            if (!recordalreadyexists(k->tableName(), shown, 2)) {
                // The page showed this record as stored and its id was not
                // typed over: another station deleted it meanwhile. The
                // question below reads as though a new id had been typed.
                if (datastore::import == 0 && shown.compare(key, Qt::CaseInsensitive) == 0 &&
                    screenState().loaded[k->number].holds(key))
                    ui::msgbox(QStringLiteral("The %1 \"%2\" is no longer on file: another station has deleted it.")
                                   .arg(QLatin1String(k->noun), shown));
                // A record the database did not take whole keeps its edits
                // pending on the page, as the refusal said: the next commit
                // stores them once they are put right.
                if (datastore::yesnobox(QStringLiteral("Are you sure you wish to add a new record"),
                                        QStringLiteral("Add New Record"))) {
                    const datastore::AddOutcome added = datastore::dbaddrecord(k->tableName());
                    // Refused, nothing of it stored: the page now holds a
                    // new record, the one loaded stays as it was, and the
                    // next commit adds it once put right without asking
                    // again, or the user gives it up.
                    if (added == datastore::AddOutcome::NotStored) {
                        screenState().newrec = 1;
                        screenState().update = 0;
                    }
                    return added == datastore::AddOutcome::Stored;
                }
                return true;
            }
            if (shown.trimmed().isEmpty()) {
                key.clear();
            } else if (key.compare(shown, Qt::CaseInsensitive) != 0) {
                // The id was changed to the id of another stored record: that
                // record's row and picture are left alone, and the edit stays
                // pending on the page, so that the id can be put right and
                // nothing typed is lost by leaving.
                ui::msgbox(duplicatedMessage(*k));
                return false;
            }
        }
        if (key.trimmed().isEmpty()) {
            ui::msgbox(QStringLiteral("You cannot enter empty id numbers"));
            return true;
        }
        const QDateTime moment = label::now();
        const Page page(*k, key);
        // A price changed to no amount is refused before anything is
        // stored; the box keeps its text to be put right.
        if (k->number == 0 && page.changed(31) && !priceReadable(page.text(31))) {
            ui::msgbox(QStringLiteral("The price \"%1\" is not an amount. Type a price such as 12.50, or with a "
                                      "discount after a \"-\" such as 12.50-2 or 12.50-10%, and update again.")
                           .arg(page.text(31).trimmed()));
            return false;
        }
        Assignments a;
        recordColumns(a, page, moment);
        const bool pictureEdited = page.pictureChanged();
        // The page holds the record as it showed it: the row and the
        // picture stand as stored, also where another station changed them.
        if (a.columns.isEmpty() && !pictureEdited)
            return true;

        db = du::dbopen(k->base());
        if (!db)
            return false;
        // The picture follows the record once its row is stored, in a row
        // of its own. When that row is refused (another station holds it,
        // the server went away) the record's boxes are stored all the same,
        // so that is what the user is told, rather than the database's
        // "nothing was stored"; the picture stays on the page as an edit
        // not yet stored, and the next Update stores it.
        const auto storePicture = [&] {
            if (!pictureEdited)
                return true;
            db->clearError();
            bool pictureStored = false;
            {
                const du::Quiet quiet;
                pictureStored = AddPictureToDatabase(db, key, k->picture(), k->number);
            }
            if (pictureStored) {
                screenState().loaded[k->number].picture = k->picture();
                screenState().loaded[k->number].pictureDigest = storedPictureDigest(k->picture());
                return true;
            }
            const QString why =
                db->HeldRows() ? QStringLiteral("Another station was changing its picture and did not let go of it in time.")
                               : db->ErrorMessage();
            // Only the picture was changed: nothing was stored.
            ui::msgbox((a.columns.isEmpty()
                            ? QStringLiteral("The %1 \"%2\" could not be stored; your changes are still on the page.")
                            : QStringLiteral("The %1 \"%2\" was stored, but its picture was not; the picture is still "
                                             "on the page: press Update again to store it."))
                           .arg(QLatin1String(k->noun), key) +
                       (why.trimmed().isEmpty() ? QString() : QStringLiteral("\n\n") + why.trimmed()));
            return false;
        };
        // No: the edits stay on the page unstored, as after a refusal, so
        // that the person can look at the other station's values first or
        // give the page up.
        if (!storesOverElsewhere(db, page, a, key))
            return false;
        // The same for the picture: one the page changed, where another
        // station stored another since the page showed it, is stored over
        // that one only when the person says so.
        if (pictureEdited && !pictureStoresOverElsewhere(db, page, key))
            return false;
        bool stored = true;
        QString refusal;
        if (!a.columns.isEmpty()) {
            QStringList sets;
            for (const QString &c : a.columns)
                sets << c + QStringLiteral(" = ?");
            QVariantList values = a.values;
            values << key;
            // The refusal is said once, below, with what became of the edits.
            const du::Quiet quiet;
            stored = du::datasqlexecute(db,
                                        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                            .arg(k->tableName(), sets.join(QStringLiteral(", ")), k->idColumn()),
                                        values, &refusal);
        }
        if (!stored) {
            // Nothing of the record is written, its picture neither: the
            // page keeps the edits, the picture among them, so that they
            // can be put right and stored together, or given up, leaving
            // the stored record whole as it was.
            ui::msgbox(QStringLiteral("The %1 \"%2\" could not be stored; your changes are still on the page.\n\n%3")
                           .arg(QLatin1String(k->noun), key, refusal));
            return false;
        }
        // What the page holds is now what is stored: the next commit
        // compares with it.
        rememberStored(k->number, key);
        ScreenState::ShownRecord &shown = screenState().loaded[k->number];
        for (qsizetype i = 0; i < a.columns.size(); ++i) {
            if (a.boxes[i] >= 0)
                shown.stored.insert(a.boxes[i], a.values[i].toString());
        }
        return storePicture();
    } catch (const RecordCheckUnopened &) {
        // The open has said why; the page keeps the edits.
        return false;
    } catch (const RecordCheckFailed &e) {
        ui::msgbox(QStringLiteral("The %1 \"%2\" could not be stored; your changes are still on the page.\n\n%3")
                       .arg(QLatin1String(k->noun), k->currentId(), QString::fromStdString(e.what())));
        return false;
    } catch (...) {
        errors::logCaught("dbupdate");
        ui::msgbox(QStringLiteral("Error updating record"));
        return false;
    }
}

} // namespace datastore
