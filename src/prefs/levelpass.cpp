// The operators file and the level-password file, and the checks of the
// passwords that are only ever compared (user levels, supervisor code).
//
// The level-password file "HXPrpss.prf" is seven length-prefixed records:
// the start-up password switch, then the passwords of levels 0 to 5. Older
// files hold every record in the stored form of encpass(); such a file has
// its passwords replaced by salted hashes the first time it is read, so no
// password stays readable in it. The switch record keeps its stored form.
#include "prefs/passwordhash.h"
#include "prefs/prefs.h"
#include "prefs/prefsinternal.h"
#include "prefs/prefsio.h"

#include "state/dictionary.h"
#include "state/runstate.h"

namespace init {

namespace {
const QLatin1String kLevelFile("HXPrpss.prf");
const QLatin1String kOperatorsFile("HXOPPrefs.prf");
constexpr int kOperatorsLimit = 65535;

QString hashOrEmpty(const QString &plain) { return plain.isEmpty() ? QString() : passwordhash::make(plain); }

// Level passwords match without regard to letter case (the start-up
// password prompt says so): they are hashed, and checked, in case-folded form.
QString levelHashOrEmpty(const QString &plain) { return hashOrEmpty(plain.toCaseFolded()); }

bool islevelkey(const QString &key) { return levelkeys().contains(key, Qt::CaseInsensitive); }

// The levels whose password the last load could not read, by index.
QSet<int> g_unread;
// Whether the last load could not read the supervisor code.
bool g_supervisorUnread = false;

int levelIndex(const QString &key) { return levelkeys().indexOf(key.toLower()); }

// A stored password value against a typed one: a hash is verified; a value
// that is not a hash (set in clear by older code) is compared as text. A
// value that looks like a hash but cannot be read matches nothing.
bool matches(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (passwordhash::looksLikeHash(stored))
        return passwordhash::verify(stored, typed);
    return passwordhash::constantTimeEquals(stored.toUtf8(), typed.toUtf8());
}

// A level password: letter case ignored. A hash made from the text as typed
// (before level passwords were folded) still matches that exact text.
bool levelMatches(const QString &stored, const QString &typed)
{
    if (!passwordhash::looksLikeHash(stored))
        return matches(stored.toCaseFolded(), typed.toCaseFolded());
    if (!passwordhash::verify(stored, typed.toCaseFolded()))
        return passwordhash::isHash(stored) && typed != typed.toCaseFolded() && passwordhash::verify(stored, typed);
    return true;
}

QByteArray lengthPrefixed(const QByteArray &rec)
{
    QByteArray out;
    out.append(char(static_cast<unsigned char>(qMin<qsizetype>(rec.size(), 255))));
    out.append(rec.left(255));
    return out;
}
} // namespace

const QStringList &levelkeys()
{
    static const QStringList keys = {QStringLiteral("fullaccess"), QStringLiteral("reportsadmin"),
                                     QStringLiteral("editing"),    QStringLiteral("reports"),
                                     QStringLiteral("editimport"), QStringLiteral("readonlyp")};
    return keys;
}

QString encpass(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() <= 255)
            c = QChar(ushort(255 - c.unicode()));
    return out;
}

void newloadprefs()
{
    preffolder();
    const QString path = prefsio::prefpath(kLevelFile);
    QByteArray data;
    if (prefsio::readFile(path, data, 7 * 256) != prefsio::ReadResult::Read) {
        prefsdictionary.setValue(QStringLiteral("enablepass"), false);
        for (const QString &k : levelkeys())
            prefsdictionary.setValue(k, QString());
        return;
    }

    qsizetype pos = 0;
    auto next = [&]() -> QByteArray {
        if (pos >= data.size())
            return {};
        const int n = static_cast<unsigned char>(data.at(pos++));
        const QByteArray rec = data.mid(pos, n);
        pos += rec.size();
        return rec;
    };

    const QByteArray switchRecord = next();
    prefsdictionary.setValue(QStringLiteral("enablepass"), encpass(QString::fromLatin1(switchRecord)) ==
                                                               QLatin1String("true"));
    bool older = false;
    QList<QByteArray> rewritten;
    for (const QString &key : levelkeys()) {
        const QByteArray rec = next();
        QString value;
        if (rec.isEmpty()) {
            value.clear();
        } else if (passwordhash::looksLikeHash(QString::fromLatin1(rec))) {
            // Kept as it is, readable or not: an unreadable one opens nothing.
            value = QString::fromLatin1(rec);
        } else {
            value = levelHashOrEmpty(encpass(QString::fromLatin1(rec)));
            older = true;
        }
        prefsdictionary.setValue(key, value);
        rewritten.append(value.toLatin1());
    }
    if (older) {
        QByteArray out = lengthPrefixed(switchRecord);
        for (const QByteArray &rec : rewritten)
            out.append(lengthPrefixed(rec));
        prefsio::writeAtomic(path, out);
    }
}

void loadoperators()
{
    QByteArray data;
    const prefsio::ReadResult read = prefsio::readFile(prefsio::prefpath(kOperatorsFile), data, kOperatorsLimit);
    if (read == prefsio::ReadResult::Absent)
        prefsdictionary.setValue(QStringLiteral("operators"), QString());
    if (read != prefsio::ReadResult::Read)
        return;
    prefsdictionary.setValue(QStringLiteral("operators"), prefsio::bytesToText(data));
}

bool checklevelpassword(int level, const QString &typed)
{
    if (level < 0 || level >= levelkeys().size())
        return false;
    if (g_unread.contains(level))
        return false;
    const QString stored = prefsdictionary.Lookup(levelkeys().at(level), QString()).toString();
    return levelMatches(stored, typed);
}

int levelforpassword(const QString &typed)
{
    for (int level = 0; level < levelkeys().size(); ++level)
        if (checklevelpassword(level, typed))
            return level;
    return -1;
}

void setlevelpassword(int level, const QString &plain)
{
    if (level < 0 || level >= levelkeys().size())
        return;
    prefsdictionary.setValue(levelkeys().at(level), levelHashOrEmpty(plain));
    g_unread.remove(level);
}

bool levelpasswordunread(int level) { return g_unread.contains(level); }
bool levelpasswordunread(const QString &key) { return g_unread.contains(levelIndex(key)); }
bool levelpasswordsallunread() { return g_unread.size() == levelkeys().size(); }

bool haslevelpassword(int level)
{
    if (level < 0 || level >= levelkeys().size())
        return false;
    return !prefsdictionary.Lookup(levelkeys().at(level), QString()).toString().isEmpty();
}

bool checksupervisor(const QString &typed)
{
    if (g_supervisorUnread)
        return false;
    return matches(prefsdictionary.Lookup(QStringLiteral("supervisor"), QString()).toString(), typed);
}

void setsupervisor(const QString &plain)
{
    prefsdictionary.setValue(QStringLiteral("supervisor"), hashOrEmpty(plain));
    g_supervisorUnread = false;
}

bool supervisorunread() { return g_supervisorUnread; }

namespace detail {
void hashcheckedkeys()
{
    for (const QString &key : secretkeys()) {
        if (!ischeckedkey(key) || !prefsdictionary.HasKey(key))
            continue;
        const QString v = Dictionary::textOf(prefsdictionary.Value(key));
        if (!v.isEmpty() && !passwordhash::looksLikeHash(v))
            prefsdictionary.setValue(key, islevelkey(key) ? levelHashOrEmpty(v) : passwordhash::make(v));
    }
}

void forgetunreadlevels()
{
    g_unread.clear();
    g_supervisorUnread = false;
}

void markunreadlevel(const QString &key)
{
    if (const int level = levelIndex(key); level >= 0)
        g_unread.insert(level);
}

QSet<int> unreadlevels() { return g_unread; }
void setunreadlevels(const QSet<int> &levels) { g_unread = levels; }
void markunreadsupervisor(bool unread) { g_supervisorUnread = unread; }
} // namespace detail

} // namespace init
