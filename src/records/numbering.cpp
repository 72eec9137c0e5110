#include "records/numbering.h"
#include "state/yield.h"
#include "ui/uiservice.h"
#include "state/exceptions.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "records/datastore.h"
#include "records/lookuputil.h"
#include "records/savekinds.h"
#include "records/datastorelinks.h"
#include "records/save.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>
#include <cmath>
#include <limits>

namespace datastore {

namespace du = databaseutils;
using savekinds::Kind;

namespace {

const QString kPadding = QStringLiteral("000000000000000000000");  // 21 zeros

// Opens the kind's database when the caller gave none; closes only what it
// opened.
class BorrowedHandle {
public:
    BorrowedHandle(const Kind &k, const du::DbHandle &given) : m_db(given)
    {
        if (!m_db) {
            m_db = du::dbopen(k.base());
            m_own = true;
        }
    }
    ~BorrowedHandle()
    {
        if (m_rs)
            m_rs->Close();
        if (m_own)
            du::dbclose(m_db);
    }
    const du::DbHandle &db() const { return m_db; }
    du::RecordSetPtr &rs() { return m_rs; }

private:
    du::DbHandle m_db;
    du::RecordSetPtr m_rs;
    bool m_own = false;
};

QString selectRowSql(const Kind &k)
{
    // A fixed statement: the id of the numbering row is no outside value.
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = '*****'").arg(k.tableName(), k.idColumn());
}

// The text of a column of the current row; a row without that column ends
// the operation like any other failure.
QString columnText(const du::RecordSetPtr &rs, const QString &column)
{
    const du::FieldPtr f = du::getfield(rs, column);
    if (!f)
        throw std::runtime_error("numbering row without column " + column.toStdString());
    return f->StringValue();
}

Dictionary &prefs() { return init::prefsdictionary; }

// Copies the numbering row into "serialdigits" and the kind's preferences.
// Every kind counts from its row's counter: the row is what all stations on
// the database share and move on. A station counting users or locations
// from its own memory would keep offering a number another station has
// since used, be refused it as a duplicate at every New, and write that
// stale number back over the shared row at its next settings save.
void copyRowToPrefs(const Kind &k, const du::RecordSetPtr &rs)
{
    const QString digits = columnText(rs, k.column(1));
    const QString counter = columnText(rs, k.column(2));
    const QString prefix = columnText(rs, k.column(3));
    const QString suffix = columnText(rs, k.column(4));
    prefs().setValue(QStringLiteral("serialdigits"), digits);
    prefs().setValue(QLatin1String(k.counterKey), counter);
    prefs().setValue(QLatin1String(k.prefixKey), prefix);
    prefs().setValue(QLatin1String(k.suffixKey), suffix);
}

// Creates the numbering row from the preferences as they stand.
bool insertRow(const Kind &k, const du::DbHandle &db)
{
    QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6")
                      .arg(k.tableName(), k.column(0), k.column(1), k.column(2), k.column(3), k.column(4));
    QVariantList values{savekinds::numberingRowId(), du::textvalue(prefs().Text(QStringLiteral("serialdigits"))),
                        du::textvalue(prefs().Text(QLatin1String(k.counterKey))),
                        du::textvalue(prefs().Text(QLatin1String(k.prefixKey))),
                        du::textvalue(prefs().Text(QLatin1String(k.suffixKey)))};
    if (k.number == 0) {
        // Every insert into items gives itemfield36 a value.
        sql += QStringLiteral(", itemfield36) VALUES (?, ?, ?, ?, ?, ?)");
        values << du::textvalue();
    } else {
        sql += QStringLiteral(") VALUES (?, ?, ?, ?, ?)");
    }
    return du::datasqlexecute(db, sql, values);
}

// The digit count of "serialdigits": the number the text reads as, its
// fraction dropped; a negative count counts as 0.
int digitCount()
{
    const double d = Dictionary::leadingNumber(prefs().Text(QStringLiteral("serialdigits")));
    if (!(d > 0))
        return 0;
    if (d > 1000)
        return 1000;
    return static_cast<int>(std::floor(d));
}

// Pads the source, stores the running number in memory and in the counter
// preference, and composes the id. The prefix and suffix it used become the
// in-memory parts too: storing a record recognises the automatic id by those
// parts, and a prefix set in the settings (kept in the numbering row and the
// preferences) would otherwise never match, so the counter would not move
// and the next new record would propose the same id again.
QString compose(const Kind &k, const QString &source)
{
    const QString running = padrunningnumber(source, digitCount());
    k.body() = running;
    prefs().setValue(QLatin1String(k.counterKey), running);
    k.prefix() = prefs().Text(QLatin1String(k.prefixKey));
    k.suffix() = prefs().Text(QLatin1String(k.suffixKey));
    return k.prefix() + running + k.suffix();
}

// The extra commit and one turn of the event loop after a numbering row was
// made, under the condition on which the database layer commits statements.
void settleAfterInsert(const du::DbHandle &db)
{
    // Inside a caller's transaction (a bulk import) the caller commits or
    // rolls back the numbering with its own records.
    if (db->inTransaction())
        return;
    if (datastore::dbconn.server != 2 && datastore::dbconn.servertype == 0) {
        db->Commit();
        if (QCoreApplication::instance())
            yielding::yield();
    }
}

// The running number plus one, as text ("0" for text that is no number).
// A counter of more than fifteen digits is counted on digit by digit: a
// double holds it only roughly, so the sum would skip numbers or give the
// same number again (every later new record then offered a taken id), and
// past nineteen digits it would not fit a whole number at all.
QString plusOne(const QString &number)
{
    int start = 0;
    while (start < number.size() && (number.at(start) == QLatin1Char(' ') || number.at(start) == QLatin1Char('\t')))
        ++start;
    if (start < number.size() && number.at(start) == QLatin1Char('+'))
        ++start;
    int end = start;
    while (end < number.size() && number.at(end) >= QLatin1Char('0') && number.at(end) <= QLatin1Char('9'))
        ++end;
    if (end - start > 15) {
        QString digits = number.mid(start, end - start);
        int i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == QLatin1Char('9'); --i)
            digits[i] = QLatin1Char('0');
        if (i >= 0)
            digits[i] = QChar(digits.at(i).unicode() + 1);
        else
            digits.prepend(QLatin1Char('1'));
        while (digits.size() > 1 && digits.at(0) == QLatin1Char('0'))
            digits.remove(0, 1);
        return digits;
    }
    const double n = std::floor(Dictionary::leadingNumber(number));
    // A long negative number is no running number: it starts again at one.
    if (!(n > -9.0e15))
        return QStringLiteral("1");
    // A number written with an exponent ("5e20"): too large for a whole
    // number, written out as the double gives it.
    if (n >= 9.0e15)
        return QString::number(n + 1, 'f', 0);
    return QString::number(static_cast<qint64>(n) + 1);
}

} // namespace

QString padrunningnumber(const QString &number, int digits)
{
    if (digits <= 0)
        return {};
    const QString all = kPadding + number;
    if (digits >= all.size())
        return all;
    return all.right(digits);
}

QString getserialnumber(const QString &kind, const du::DbHandle &db)
{
    const Kind *k = savekinds::bycounter(kind);
    if (!k)
        return {};
    QString id;
    try {
        BorrowedHandle h(*k, db);
        if (!h.db())
            return compose(*k, k->body());
        h.rs() = du::datasqlselect(h.db(), selectRowSql(*k));
        if (lookuputil::hasRow(h.rs())) {
            copyRowToPrefs(*k, h.rs());
            id = compose(*k, prefs().Text(QLatin1String(k->counterKey)));
        } else {
            lookuputil::close(h.rs());
            insertRow(*k, h.db());
            id = compose(*k, k->body());
            settleAfterInsert(h.db());
        }
    } catch (...) {
        // The id when it was composed, else nothing.
        ui::tellCaught("getserialnumber");
    }
    return id;
}

QString nextfreeserialnumber(const QString &kind, const du::DbHandle &db)
{
    // How far the counter is moved on before the search gives up: at most
    // once round the numbers its digits can hold (the counter starts again
    // at nought past the last), so a numbering whose every number is taken
    // is said at once instead of being walked round for minutes.
    constexpr int kTries = 100000;
    const Kind *k = savekinds::bycounter(kind);
    QString id = getserialnumber(kind, db);
    if (!k)
        return id;
    int rounds = 1;
    for (int d = digitCount(); d > 0 && rounds < kTries; --d)
        rounds *= 10;
    rounds = std::min(rounds, kTries);
    try {
        for (int tries = 0; tries < rounds; ++tries) {
            if (id.trimmed().isEmpty() || !insertsteps()->recordalreadyexists(k->tableName(), id, 2))
                break;
            serialinc(kind, db);
            const QString next = getserialnumber(kind, db);
            if (next == id)
                break;
            id = next;
        }
    } catch (const RecordCheckFailed &) {
        // Logged by the look-up; the caller's duplicate test says it.
    }
    return id;
}

bool setserialnum(const QString &kind, const du::DbHandle &db)
{
    const Kind *k = savekinds::bycounter(kind);
    if (!k)
        return false;
    try {
        BorrowedHandle h(*k, db);
        if (!h.db())
            return false;
        h.rs() = du::datasqlselect(h.db(), selectRowSql(*k));
        const bool present = lookuputil::hasRow(h.rs());
        // SQLite refuses to change a table a running query still reads.
        lookuputil::close(h.rs());
        if (present) {
            return du::datasqlexecute(h.db(),
                               QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ? WHERE %6 = ?")
                                   .arg(k->tableName(), k->column(1), k->column(2), k->column(3), k->column(4),
                                        k->idColumn()),
                               {prefs().Text(QStringLiteral("serialdigits")),
                                prefs().Text(QLatin1String(k->counterKey)), prefs().Text(QLatin1String(k->prefixKey)),
                                prefs().Text(QLatin1String(k->suffixKey)), savekinds::numberingRowId()});
        }
        return insertRow(*k, h.db());
    } catch (...) {
        // What was written stays; the caller hears of the failure.
        errors::logCaught("setserialnum");
        return false;
    }
}

QString storedcounter(const QString &kind, const du::DbHandle &db)
{
    const Kind *k = savekinds::bycounter(kind);
    if (!k)
        return {};
    try {
        BorrowedHandle h(*k, db);
        if (!h.db())
            return {};
        h.rs() = du::datasqlselect(h.db(), selectRowSql(*k));
        return lookuputil::hasRow(h.rs()) ? columnText(h.rs(), k->column(2)) : QString();
    } catch (...) {
        // No row read: the caller keeps what it has.
        errors::logCaught("storedcounter");
        return {};
    }
}

void serialinc(const QString &kind, const du::DbHandle &db)
{
    const Kind *k = savekinds::bycounter(kind);
    if (!k)
        return;
    try {
        BorrowedHandle h(*k, db);
        if (!h.db()) {
            compose(*k, plusOne(k->body()));
            return;
        }
        h.rs() = du::datasqlselect(h.db(), selectRowSql(*k));
        if (lookuputil::hasRow(h.rs())) {
            copyRowToPrefs(*k, h.rs());
            compose(*k, plusOne(prefs().Text(QLatin1String(k->counterKey))));
            lookuputil::close(h.rs());
            QString refusal;
            bool moved = false;
            {
                const du::Quiet quiet;
                moved = du::datasqlexecute(h.db(),
                                           QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                               .arg(k->tableName(), k->column(2), k->idColumn()),
                                           {k->body(), savekinds::numberingRowId()}, &refusal);
            }
            // The numbering row kept held by another station (numbering a
            // record of its own) is no failure of the user's: the record
            // that took the number is stored, and the next new record finds
            // the number taken and takes the next free one. Said, it would
            // read as though the record had not been stored.
            if (!moved && h.db()->HeldRows())
                qWarning().noquote() << "The" << k->noun << "numbering was not moved on:" << refusal;
            else if (!moved && du::Quiet::active())
                qWarning().noquote() << refusal;
            else if (!moved)
                ui::msgbox(refusal);
        } else {
            lookuputil::close(h.rs());
            compose(*k, plusOne(k->body()));
            insertRow(*k, h.db());
        }
        settleAfterInsert(h.db());
    } catch (...) {
        // What was changed stays changed.
        ui::tellCaught("serialinc");
    }
}

} // namespace datastore
