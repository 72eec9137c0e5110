/*
 * Finds and checks the files a bulk run reads, turns their texts into ids and numbers, and carries
 * the run's database work from opening to commit or rollback. Failures that end a run travel as a
 * thrown Stop, while chosenScanFile shows its message itself and returns an empty path. A Unit has
 * to be opened before exec, select or commit. Its destructor closes it, so a Stop that unwinds the
 * run also rolls back a transaction still open.
 */
#include "records/bulkrun.h"
#include "state/yield.h"

#include "db/databaseutils.h"
#include "db/quiet.h"
#include "records/datastore.h"
#include "prefs/prefslinks.h"
#include "state/appstate.h"
#include "state/dictionary.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace datastore::bulk {

namespace du = databaseutils;

QString supportFile(const QString &name)
{
    // Joined to the folder, an empty name would give the folder itself.
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/')))
        return name;
    const QString support = AppState::supportLoc();
    // QDir takes an empty path as the working directory, so an unknown support folder gives no
    // path rather than a file found there by chance.
    return support.isEmpty() ? QString() : QDir(support).filePath(name);
}

namespace {

enum class Utf16 { None, LittleEndian, BigEndian };

// Fewer than two bytes match neither mark, so an empty file counts as None.
Utf16 utf16Mark(const QByteArray &head)
{
    if (head.startsWith(QByteArrayView("\xFF\xFE", 2)))
        return Utf16::LittleEndian;
    if (head.startsWith(QByteArrayView("\xFE\xFF", 2)))
        return Utf16::BigEndian;
    return Utf16::None;
}

} // namespace

bool binaryFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(64 * 1024);
    if (utf16Mark(head) == Utf16::None)
        return head.contains('\0');
    // Steps in whole characters from behind the mark. In little-endian order 41 00 00 01 is two
    // characters, and the zeros in its middle belong to different ones.
    for (qsizetype i = 2; i + 1 < head.size(); i += 2)
        if (head.at(i) == '\0' && head.at(i + 1) == '\0')
            return true;
    return false;
}

void repairLastLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return;
    const qint64 size = f.size();
    if (const Utf16 order = utf16Mark(f.peek(2)); order != Utf16::None) {
        // One byte appended would leave the last character half there.
        if (size < 4 || size % 2 != 0 || !f.seek(size - 2))
            return;
        // Both halves count: U+010D has the low byte of a CR but is a letter, and only a zero high
        // byte makes it a line end.
        const QByteArray unit = f.read(2);
        const char low = order == Utf16::LittleEndian ? unit.at(0) : unit.at(1);
        const char high = order == Utf16::LittleEndian ? unit.at(1) : unit.at(0);
        if (high == '\0' && (low == '\r' || low == '\n'))
            return;
        f.seek(size);
        // The lengths are given because a zero byte would otherwise end the literal early.
        f.write(order == Utf16::LittleEndian ? QByteArray("\r\0", 2) : QByteArray("\0\r", 2));
        return;
    }
    if (size <= 0 || !f.seek(size - 1))
        return;
    char last = 0;
    if (!f.getChar(&last) || last == '\r' || last == '\n')
        return;
    f.seek(size);
    f.write("\r", 1);
}

QString storedId(QString id)
{
    qsizetype marks = 0;
    // Takes off a whole run of leading marks; one further inside the id stays.
    while (marks < id.size() && id.at(marks) == QChar(0xFEFF))
        ++marks;
    if (marks > 0)
        id.remove(0, marks);
    return id;
}

void refuseUnread(const CSVRecordSet &rs)
{
    if (!rs.ReadFailure().isEmpty())
        throw Stop{QStringLiteral("Line %1 of the file: the file could not be read from there on (%2).")
                       .arg(rs.RecordIndex + 1)
                       .arg(rs.ReadFailure())};
}

void refuseOverlong(const CSVRecordSet &rs)
{
    // Comes first, so a record that is both unread and overlong is reported as a read failure.
    refuseUnread(rs);
    if (rs.Overlong())
        throw Stop{QStringLiteral("Line %1 of the file is longer than 1 MB, more than any record can hold.")
                       .arg(rs.RecordIndex + 1)};
}

QString chosenScanFile(const QString &file, int mode)
{
    const QString path = mode == 1 ? supportFile(file) : file;
    // isFile also turns away a path that names a folder.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ui::msgbox(QStringLiteral("Update cancelled no file chosen"));
        return {};
    }
    return path;
}

// Sets import to 0 whatever it held before; an earlier value is not restored.
Running::~Running()
{
    m_flag = false;
    if (m_importMark)
        datastore::import = 0;
}

bool controlHeld() { return init::keyboardandscreens()->controlDown(); }

void Yield::operator()()
{
    if (m_clock.elapsed() < 15 || !QCoreApplication::instance())
        return;
    yielding::yield();
    // Restarted after the yield, so time spent handling events does not count towards the next 15
    // ms.
    m_clock.restart();
}

Unit::Unit(const QString &base) : m_base(base) {}

Unit::~Unit() { close(); }

void Unit::open()
{
    m_db = du::dbopen(m_base);
    if (!m_db)
        throw Stop{QStringLiteral("The database could not be opened.")};
    // Set before the transaction begins, so a refused begin still gets the database closed by the
    // destructor.
    m_open = true;
    // The own server answers each statement on its own.
    m_transaction = m_db->serverType() != 3 && m_db->BeginTransaction();
    if (!m_transaction && m_db->serverType() != 3)
        throw Stop{m_db->ErrorMessage()};
}

void Unit::exec(const QString &sql, const QVariantList &values, const QString &why)
{
    QString refusal;
    bool ok = false;
    {
        // The block ends this Quiet before active() is asked below, so that answer concerns a
        // caller's Quiet, not this one.
        const du::Quiet quiet;
        ok = du::datasqlexecute(m_db, sql, values, &refusal);
    }
    if (ok)
        return;
    // Rows another station held are said once, as the run's outcome: the
    // whole run is undone with the unit.
    if (m_db->HeldRows())
        throw Stop{refusal, true};
    // Any other refusal: the database's own text, then the run's outcome.
    if (du::Quiet::active())
        qWarning().noquote() << refusal;
    else
        ui::msgbox(refusal);
    throw Stop{why};
}

du::RecordSetPtr Unit::select(const QString &sql, const QVariantList &values)
{
    return du::datasqlselect(m_db, sql, values);
}

void Unit::commit()
{
    if (!m_transaction)
        return;
    // Cleared before the outcome is known, so close() does not end the same transaction again
    // after a refused commit.
    m_transaction = false;
    if (!du::endtransaction(m_db, true))
        throw Stop{m_db->ErrorMessage(), m_db->HeldRows()};
}

void Unit::close()
{
    // Lets the destructor follow an explicit close() harmlessly.
    if (!m_open)
        return;
    if (m_transaction)
        du::endtransaction(m_db, false);
    m_transaction = false;
    du::dbclose(m_db);
    m_open = false;
}

double numberOf(const QString &text, bool *ok)
{
    bool good = false;
    const double n = text.trimmed().toDouble(&good);
    // "nan" and "inf" convert successfully, so they are refused here: NaN differs from itself, and
    // infinity lies outside the bounds.
    const bool finite = good && n == n && n < 1e300 && n > -1e300;
    if (ok)
        *ok = finite;
    return finite ? n : 0;
}

double storedQuantity(const QString &text)
{
    const QString t = text.trimmed();
    bool good = false;
    // The program's own form has no group separators: "1,125" is not read
    // as 1125 there, but left to the user's form (1.125 under a decimal
    // comma).
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    double n = c.toDouble(t, &good);
    // Tried only after the program's form fails, so "1.125" stays 1.125 even where the user's
    // format groups thousands with a dot.
    if (!good)
        n = QLocale().toDouble(t, &good);
    if (!good)
        n = Dictionary::leadingNumber(t);
    return n == n && n < 1e300 && n > -1e300 ? n : 0;
}

} // namespace datastore::bulk
