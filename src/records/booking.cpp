// The booking transaction: one booking of one item by one user, written as
// one unit of work over the log database and the items database.
#include "records/booking.h"

#include "app/state/dictionary.h"
#include "app/state/runstate.h"
#include "db/databaseutils.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "records/displaykinds.h"
#include "records/lookuputil.h"
#include "records/reserve.h"
#include "records/userlookup.h"
#include "ui/common/progresswindows.h"
#include "ui/uiservice.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QTimer>

#include <sys/stat.h>


namespace datastore {

namespace du = databaseutils;

namespace {

// A statement of the unit failed (its message has been shown).
struct StatementFailed {};

Dictionary &prefs() { return init::prefsdictionary; }

using lookuputil::same;

// The wait cursor for the length of a booking.
class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~WaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

// Runs one statement of the booking. Texts are written as texts: an empty
// value is stored as the empty text, never as NULL.
void exec(const du::DbHandle &db, const QString &sql, QVariantList values)
{
    for (QVariant &v : values) {
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
    }
    if (!du::datasqlexecute(db, sql, values))
        throw StatementFailed();
}

QString nthField(const QString &text, QChar sep, int n)
{
    const QStringList parts = text.split(sep);
    return n < parts.size() ? parts.at(n) : QString();
}

// The amount of a return: the text with one "-" in front; an amount that is
// already negative keeps its one minus sign.
QString negated(const QString &amount)
{
    const QString t = amount.trimmed();
    return t.startsWith(QLatin1Char('-')) ? t : QLatin1Char('-') + t;
}

bool unevaluatedQuantity(const QString &unit)
{
    return unit.isEmpty() || same(unit, QStringLiteral("Do not evaluate"));
}

// Lowers the loan of an item held by a user by the returned units: the row
// keeps the rest, or goes when nothing is left (also when more units come
// back than the loan holds).
void lowerLoan(const du::DbHandle &log, const QString &itemid, const QString &userid, int units)
{
    const QString item = fittedcolumn(QStringLiteral("curlist"), QStringLiteral("itemid"), itemid);
    const QString user = fittedcolumn(QStringLiteral("curlist"), QStringLiteral("userid"), userid);
    du::RecordSetPtr rs =
        du::datasqlselect(log, QStringLiteral("SELECT * FROM curlist WHERE itemid = ? AND userid = ?"), {item, user});
    if (!rs || rs->atEOF()) {
        if (rs)
            rs->Close();
        return;
    }
    const du::FieldPtr f = du::getfield(rs, QStringLiteral("units"));
    const int held = f ? f->IntegerValue() : 0;
    rs->Close();
    if (held - units > 0)
        exec(log, QStringLiteral("UPDATE curlist SET units = ? WHERE itemid = ? AND userid = ?"),
             {held - units, item, user});
    else
        exec(log, QStringLiteral("DELETE FROM curlist WHERE itemid = ? AND userid = ?"), {item, user});
}

void showNotice(const QString &caption)
{
    booking *notice = booking::instance();
    notice->setCaption(caption);
    notice->Timer1()->setSingleShot(true);
    if (mainwin::exists())
        notice->placeOver(&mainwin::instance());
    notice->show();
    notice->repaint();
}

BookingLinks defaultLinks();

} // namespace

// ---- Column widths ----

QString fittedcolumn(const QString &table, const QString &column, const QString &value)
{
    if (datastore::server == 0)
        return value;
    static const QHash<QString, int> common{{"date", 10},   {"time", 10},    {"seconds", 15}, {"itemid", 30},
                                            {"userid", 30}, {"username", 90}, {"status", 3},   {"dispnum", 30},
                                            {"serial", 50}, {"usernamef", 50}};
    static const QHash<QString, int> amounts{{"price", 10}, {"discount", 10}, {"tax", 6}, {"week", 10}};
    const QString c = column.toLower();
    int width = common.value(c, 0);
    if (!width && (same(table, QStringLiteral("log")) || same(table, QStringLiteral("quotes"))))
        width = amounts.value(c, 0);
    return width && value.size() > width ? value.left(width) : value;
}

// ---- The unit of work ----

namespace {

// The local files' connection of the last unit, kept open between bookings:
// opening a SQLite file, reading its schema and attaching the items file
// cost more than the booking's own statements. It is handed to the next
// unit only while both files are still the very files it was opened on
// (same paths, same device and inode), so a database restored, replaced or
// deleted meanwhile is opened afresh, never written through a stale handle.
using FileIdentity = BookingUnit::FileIdentity;

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

struct HeldConnection {
    du::DbHandle db;
    QString logPath;
    QString itemsPath;
    FileIdentity logId;
    FileIdentity itemsId;

    // Still the current local files, and the very files it was opened on.
    bool servesCurrentFiles() const
    {
        return datastore::server == 0 && logPath == du::localdbpath(init::logbase) &&
               itemsPath == du::localdbpath(init::itemsbase) && identityOf(logPath) == logId &&
               identityOf(itemsPath) == itemsId;
    }
};

std::optional<HeldConnection> &held()
{
    static std::optional<HeldConnection> connection;
    return connection;
}

void dropHeld()
{
    if (held()) {
        du::dbclose(held()->db);
        held().reset();
    }
}

// The held connection when it still serves the current local files; a
// connection that does not is closed.
std::optional<HeldConnection> takeHeld()
{
    std::optional<HeldConnection> h = std::move(held());
    held().reset();
    if (!h)
        return std::nullopt;
    if (h->db && h->db->isOpen() && !h->db->inTransaction() && h->servesCurrentFiles())
        return h;
    du::dbclose(h->db);
    return std::nullopt;
}

// Keeps a connection whose unit ended cleanly for the next unit, unless its
// files were replaced while the unit ran.
void keep(HeldConnection h)
{
    dropHeld();
    if (!h.servesCurrentFiles()) {
        du::dbclose(h.db);
        return;
    }
    static bool routineAdded = false;
    if (!routineAdded) {
        // Closed before the application object goes, with the other
        // connections still registered.
        qAddPostRoutine(releaseheldbooking);
        routineAdded = true;
    }
    held() = std::move(h);
}

} // namespace

void releaseheldbooking() { dropHeld(); }

BookingUnit::BookingUnit() = default;

BookingUnit::~BookingUnit() { rollback(); }

bool BookingUnit::open()
{
    if (isOpen())
        return true;
    m_failed = false;
    m_reusable = false;
    if (datastore::server == 0 && init::itemsbase.compare(init::logbase, Qt::CaseSensitive) != 0) {
        if (std::optional<HeldConnection> h = takeHeld()) {
            m_log = m_items = h->db;
            m_itemsTable = QStringLiteral("bookingitems.items");
            m_logPath = h->logPath;
            m_itemsPath = h->itemsPath;
            m_logId = h->logId;
            m_itemsId = h->itemsId;
            if (m_log->BeginTransaction()) {
                m_reusable = true;
                return true;
            }
            m_log->clearError();
            release();
        }
    }
    m_log = du::dbopen(init::logbase);
    if (!m_log)
        return false;
    if (init::itemsbase.compare(init::logbase, Qt::CaseSensitive) == 0) {
        m_items = m_log;  // one database: a second connection would wait on the first one's lock
    } else if (datastore::server == 0 && QFileInfo::exists(du::localdbpath(init::itemsbase)) &&
               m_log->SQLExecute(QStringLiteral("ATTACH DATABASE ? AS bookingitems"),
                                 {du::localdbpath(init::itemsbase)})) {
        // Local files: the items file joins the log's connection, so one
        // transaction covers both files and commits them together.
        m_items = m_log;
        m_itemsTable = QStringLiteral("bookingitems.items");
        m_logPath = du::localdbpath(init::logbase);
        m_itemsPath = du::localdbpath(init::itemsbase);
        const auto logId = identityOf(m_logPath);
        const auto itemsId = identityOf(m_itemsPath);
        m_reusable = logId && itemsId;
        if (m_reusable) {
            m_logId = *logId;
            m_itemsId = *itemsId;
        }
    } else {
        m_log->clearError();
        m_items = du::dbopen(init::itemsbase);
    }
    if (!m_items) {
        release();
        return false;
    }
    if (!m_log->BeginTransaction() || (m_items != m_log && !m_items->BeginTransaction())) {
        ui::msgbox(m_log->Error() ? m_log->ErrorMessage() : m_items->ErrorMessage());
        rollback();
        return false;
    }
    return true;
}

bool BookingUnit::commit()
{
    if (!isOpen())
        return false;
    if (m_failed) {
        rollback();
        return false;
    }
    // The history first: a refused commit of the items database then still
    // finds the log's work undone below.
    bool ok = du::endtransaction(m_log, true);
    if (ok && m_items != m_log)
        ok = du::endtransaction(m_items, true);
    if (!ok) {
        ui::msgbox(m_items->Error() ? m_items->ErrorMessage() : m_log->ErrorMessage());
        rollback();
        return false;
    }
    release(true);
    return true;
}

void BookingUnit::rollback()
{
    if (m_log && m_log->inTransaction())
        du::endtransaction(m_log, false);
    if (m_items && m_items != m_log && m_items->inTransaction())
        du::endtransaction(m_items, false);
    release();
}

void BookingUnit::release(bool clean)
{
    m_itemsTable = QStringLiteral("items");
    // Only a connection whose work was committed whole is kept; one that
    // saw a failure is closed, so the next unit starts on a fresh one.
    if (clean && m_reusable && m_log && !m_log->inTransaction())
        keep(HeldConnection{m_log, m_logPath, m_itemsPath, m_logId, m_itemsId});
    else
        du::dbclose(m_log);
    if (m_items != m_log)
        du::dbclose(m_items);
    m_reusable = false;
    m_log.reset();
    m_items.reset();
}

// ---- Links ----

namespace {

BookingLinks defaultLinks()
{
    BookingLinks l;
    l.posline = [](int) { return std::optional<PosLine>(); };
    l.poscustomer = [] { return QString(); };
    l.posduedate = [] { return QString(); };
    l.gbdate = [] { return QString(); };
    l.gbtime = [] { return QString(); };
    l.lookupuser = [](int mode) { return MainMod::lookupuser(mode); };
    return l;
}

} // namespace

BookingLinks &bookinglinks()
{
    static BookingLinks links = defaultLinks();
    return links;
}

void resetBookingLinks() { bookinglinks() = defaultLinks(); }

// ---- The transaction ----

bool bookinout(const QString &status, const QString &itemid, const QString &userid, const QString &username,
               const QString &usercomment, const QString &itemcomment, const QString &dispnum, const QString &dueback,
               const QString &stock, int units, int transmode, const QString &serial, const QString &price,
               const QString &discount, const QString &tax, const QString &holder, BookingUnit *given)
{
    (void)usercomment;
    (void)itemcomment;
    WaitCursor cursor;
    BookingUnit own;
    BookingUnit *unit = given ? given : &own;
    try {
        mainwin::main &w = mainwin::instance();
        const QDateTime started = bookingnow();
        QDateTime moment = started;
        QDateTime due = started;
        if (const auto d = bookingforms::parsedate(dueback))
            due = *d;

        // A time-stamped handheld batch books at the moment of its scan.
        if (w.imposcre == 1) {
            const QString gbdate = bookinglinks().gbdate();
            const QString gbtime = bookinglinks().gbtime();
            if (!gbdate.isEmpty()) {
                if (const auto d = bookingforms::parsedate(gbdate))
                    moment = *d;
            }
            if (!gbtime.isEmpty()) {
                const QStringList hms = gbtime.split(QLatin1Char(':'));
                auto part = [&](int i) { return i < hms.size() ? int(Dictionary::leadingNumber(hms.at(i))) : 0; };
                moment.setTime(QTime(part(0), part(1), part(2)));
            }
        }
        const QString bookDate = bookingforms::sqldate(moment.date());
        const QString bookTime = bookingforms::timeofday(moment.time());
        const QString bookSeconds = bookingforms::secondstext(moment);
        const QString bookWeek = bookingforms::weektext(moment.date());
        const QString dueDate = bookingforms::sqldate(due.date());
        const QString dueSeconds = bookingforms::secondstext(due);

        const int bookingmode = prefs().Int(QStringLiteral("bookingmode"));
        const QString initial =
            same(prefs().Text(QStringLiteral("initialbooking")), QStringLiteral("IN")) ? QStringLiteral("IN")
                                                                                       : QStringLiteral("OUT");
        if (!unit->open())
            return false;
        const du::DbHandle &log = unit->log();
        auto fit = [](const char *table, const char *column, const QString &v) {
            return fittedcolumn(QLatin1String(table), QLatin1String(column), v);
        };

        // A quote line records the quote and nothing else: it lends nothing.
        if (w.dispctrl == 2) {
            exec(log,
                 QStringLiteral("INSERT INTO quotes (date, time, seconds, itemid, userid, username, status, dispnum, "
                                "units, serial, price, discount, tax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {bookDate, bookTime, bookSeconds, fit("quotes", "itemid", itemid), fit("quotes", "userid", userid),
                  fit("quotes", "username", username.left(90)), fit("quotes", "status", status),
                  fit("quotes", "dispnum", dispnum), units, fit("quotes", "serial", serial),
                  fit("quotes", "price", price), fit("quotes", "discount", discount), fit("quotes", "tax", tax)});
            return given ? true : unit->commit();
        }

        QString effective = (transmode == 2 || transmode == 6) ? QStringLiteral("IN") : status;
        const QString nameText = storedform(username.left(90));
        const QString firstName = nthField(nameText, QChar(8), 1);
        const QString surname = nthField(nthField(nameText, QChar(8), 2), QChar(13), 0);
        const QString itemWord = recordkinds::titlecase(init::data1title);
        const QString logItem = fit("log", "itemid", itemid);
        const QString logUser = fit("log", "userid", userid);

        auto insertHistory = [&](const QString &st, const QString &pr, const QString &di, const QString &tx) {
            exec(log,
                 QStringLiteral("INSERT INTO log (date, time, seconds, itemid, userid, username, status, dispnum, "
                                "units, serial, price, discount, tax, week, usernamef) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {bookDate, bookTime, bookSeconds, logItem, logUser, fit("log", "username", firstName),
                  fit("log", "status", st), fit("log", "dispnum", dispnum), units, fit("log", "serial", serial),
                  fit("log", "price", pr), fit("log", "discount", di), fit("log", "tax", tx),
                  fit("log", "week", bookWeek), fit("log", "usernamef", surname)});
        };

        if (same(effective, initial)) {
            // Another user's reservation refuses the booking.
            du::RecordSetPtr rs =
                du::datasqlselect(log, QStringLiteral("SELECT * FROM reservelist WHERE itemid = ?") + datastore::reservequeueorder(), {logItem});
            if (rs && !rs->atEOF()) {
                const du::FieldPtr f = du::getfield(rs, QStringLiteral("userid"));
                const QString reserver = f ? f->StringValue() : QString();
                rs->Close();
                if (!same(reserver, logUser)) {
                    ui::msgbox(QStringLiteral("This ") + itemWord + QStringLiteral(" is reserved by another ") +
                               recordkinds::titlecase(init::data2title) +
                               (initial == QLatin1String("OUT") ? QStringLiteral(", Unable to book out")
                                                                : QStringLiteral(", Unable to book in")));
                    if (given)
                        unit->fail();
                    else
                        unit->rollback();
                    return false;
                }
                // Ids compare without regard to case, also the reservations'.
                exec(log, QStringLiteral("DELETE FROM reservelist WHERE itemid = ? AND lower(userid) = lower(?)"),
                     {logItem, logUser});
            } else if (rs) {
                rs->Close();
            }
            insertHistory(effective, price, discount, tax);

            rs = du::datasqlselect(log, QStringLiteral("SELECT * FROM curlist WHERE itemid = ? AND userid = ?"),
                                   {logItem, logUser});
            if (!rs || rs->atEOF()) {
                if (rs)
                    rs->Close();
                exec(log,
                     QStringLiteral("INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, "
                                    "units, dispnum, serial, usernamef) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {bookDate, bookTime, dueDate, logItem, logUser, fit("curlist", "username", firstName),
                      fit("curlist", "status", status), units, fit("curlist", "dispnum", dispnum),
                      fit("curlist", "serial", serial), fit("curlist", "usernamef", surname)});
            } else {
                const du::FieldPtr f = du::getfield(rs, QStringLiteral("units"));
                const int held = f ? f->IntegerValue() : 0;
                rs->Close();
                exec(log,
                     QStringLiteral("UPDATE curlist SET units = ?, date = ?, time = ?, seconds = ? "
                                    "WHERE itemid = ? AND userid = ?"),
                     {held + units, bookDate, bookTime, dueDate, logItem, logUser});
            }
        } else {
            if (bookingmode == 9)
                effective = prefs().Text(QStringLiteral("processname"));
            else if (bookingmode == 10)
                effective = w.BookQuantity()->text();
            auto orZero = [](const QString &a) { return a.trimmed().isEmpty() ? QStringLiteral("0.00") : a; };
            insertHistory(effective, negated(orZero(price)), negated(orZero(discount)), negated(orZero(tax)));

            du::RecordSetPtr rs =
                du::datasqlselect(log, QStringLiteral("SELECT * FROM reservelist WHERE itemid = ?") + datastore::reservequeueorder(), {logItem});
            if (rs && !rs->atEOF()) {
                const du::FieldPtr f = du::getfield(rs, QStringLiteral("username"));
                const QString reserver = f ? f->StringValue() : QString();
                rs->Close();
                int n = 0;
                du::RecordSetPtr cnt = du::datasqlselect(
                    log, QStringLiteral("SELECT count(*) FROM reservelist WHERE itemid = ?"), {logItem});
                if (cnt && !cnt->atEOF()) {
                    if (const du::FieldPtr c = cnt->IdxField(1))
                        n = c->IntegerValue();
                }
                if (cnt)
                    cnt->Close();
                if (bookingmode != 9 && bookingmode != 10)
                    ui::msgbox(QStringLiteral("This ") + itemWord + QStringLiteral(" is reserved by another ") +
                               reserver + QStringLiteral(" and ") + QString::number(n - 1) +
                               QStringLiteral(" others"));
            } else if (rs) {
                rs->Close();
            }
            if (!same(userid, holder))
                lowerLoan(log, itemid, holder, units);
            lowerLoan(log, itemid, userid, units);
        }

        // The item's status and loan fields, in one statement.
        QStringList sets;
        QVariantList values;
        auto set = [&](const char *column, const QVariant &v) {
            sets << QLatin1String(column) + QStringLiteral(" = ?");
            values << v;
        };
        if (transmode == 2 || transmode == 6) {
            set("itemfield7", bookingmode == 9    ? prefs().Text(QStringLiteral("processname"))
                              : bookingmode == 10 ? effective
                                                  : QStringLiteral("IN"));
        } else {
            set("itemfield7", status);
        }
        set("itemfield9", dueDate);
        set("itemfield10", bookDate);
        set("itemfield11", bookTime);
        set("itemfield18", bookSeconds);
        const QString quantityUnit = prefs().Text(QStringLiteral("duedatequantity"));
        if (same(status, QStringLiteral("OUT"))) {
            set("itemfield12", userid);
            const QString st = stock.isEmpty() ? QStringLiteral("1") : stock;
            if (transmode != 6) {
                if (unevaluatedQuantity(quantityUnit))
                    set("itemfield29", bookingforms::numbertext(bookingforms::numberof(st) - units));
                else
                    set("itemfield29", QStringLiteral("0"));
            }
        } else {
            set("itemfield12", QString());
            QString st = stock;
            if (st.isEmpty() || (bookingforms::numberof(st) < 0 && !prefs().Bool(QStringLiteral("multiitem"))))
                st = QStringLiteral("0");
            if (transmode != 6) {
                if (unevaluatedQuantity(quantityUnit)) {
                    const double sum = bookingforms::numberof(st) + units;
                    set("itemfield29", bookingforms::numbertext(sum));
                    if (sum > 1)
                        set("itemfield30", QStringLiteral("M"));
                } else {
                    set("itemfield29", QStringLiteral("1"));
                }
            }
        }
        set("itemfield13", bookDate);
        set("itemfield14", bookTime);
        set("itemfield17", dueSeconds);
        values << itemid;
        exec(unit->items(),
             QStringLiteral("UPDATE %1 SET %2 WHERE itemfield0 = ?")
                 .arg(unit->itemsTable(), sets.join(QStringLiteral(", "))),
             values);

        if (!given && !unit->commit())
            return false;

        if (transmode == 0 && prefs().Bool(QStringLiteral("confirmbooking")))
            showNotice(QStringLiteral("Booking ") + itemid + QLatin1Char(' ') + status +
                       (same(status, QStringLiteral("OUT")) ? QStringLiteral(" to ") : QStringLiteral(" from ")) +
                       username);
        return true;
    } catch (...) {
        // A failed statement (already reported) or any other failure: the
        // booking leaves nothing behind.
        if (given)
            unit->fail();
        else
            unit->rollback();
        return false;
    }
}

} // namespace datastore
