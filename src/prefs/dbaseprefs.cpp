// The database settings file "HXdbase.prf" (one value per line) and the
// remembered database logon. The logon lives in the credential store (user
// name and password); an "HXdbasep.prf" of an older installation gives its
// user name on line 1 and, in the oldest form, the password on line 2, which
// is moved into the credential store and cleared from the file.
#include "prefs/prefs.h"
#include "prefs/prefsio.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "platform/credentialstore.h"

#include <QDir>
#include <QRegularExpression>

namespace init {

QString dblogonservice = QStringLiteral("HalvexPro Database Logon");

namespace {

const QLatin1String kSettingsFile("HXdbase.prf");
const QLatin1String kLogonFile("HXdbasep.prf");
const QLatin1String kUserAccount("username");
const QLatin1String kPasswordAccount("password");

// The lines of a text; CR, LF and CR LF all end a line, and a break at the
// very end does not start another line.
QStringList linesOf(const QByteArray &data)
{
    const QString text = prefsio::bytesToText(data);
    if (text.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    if (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        lines.removeLast();
    return lines;
}

QString orDefault(const QString &value, const char *fallback)
{
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

void dbdefaults()
{
    init::dbNames.itemsbase = QStringLiteral("halvxitems");
    init::dbNames.userbase = QStringLiteral("halvxusers");
    init::dbNames.logbase = QStringLiteral("halvxlog");
    init::dbNames.dispbase = QStringLiteral("halvxdisp");
    init::dbNames.locbase = QStringLiteral("halvxloc");
    datastore::dbconn.host.clear();
    datastore::dbconn.host2 = QStringLiteral("halvxusers");
    datastore::dbconn.host3 = QStringLiteral("halvxlog");
    datastore::dbconn.host4 = QStringLiteral("halvxitems");
    datastore::dbconn.host5 = QStringLiteral("halvxloc");
    datastore::dbconn.datalocation.clear();
    prefsdictionary.setValue(QStringLiteral("datalocation"), QString());
    datastore::dbconn.servertype = 0;
}

void readlogon()
{
    bool passwordFromFile = false;
    const QString path = prefsio::prefpath(kLogonFile);
    QByteArray data;
    if (prefsio::readFile(path, data) == prefsio::ReadResult::Read) {
        const QStringList lines = linesOf(data);
        const QString user = lines.value(0);
        const QString password = lines.value(1);
        datastore::dbconn.dbusername = user;
        if (!password.isEmpty()) {
            // The oldest form: the password in clear. It goes into the
            // credential store (when there is one) and out of the file.
            datastore::dbconn.dbpassword = password;
            passwordFromFile = true;
            savedblogon(user, password);
            prefsio::writeAtomic(path, (user + QStringLiteral("\n\n")).toUtf8());
        }
    }
    if (const auto user = platform::credentials::lookup(dblogonservice, kUserAccount))
        datastore::dbconn.dbusername = *user;
    if (!passwordFromFile) {
        if (const auto password = platform::credentials::lookup(dblogonservice, kPasswordAccount))
            datastore::dbconn.dbpassword = *password;
    }
}

// The database kinds a settings file can hold on its second line.
bool holdsAKind(const QStringList &lines)
{
    bool number = false;
    const int kind = lines.value(1).trimmed().toInt(&number);
    return number && kind >= 0 && kind <= 5;
}

} // namespace

bool dbaseprefsdamaged()
{
    preffolder();
    QByteArray data;
    const prefsio::ReadResult read = prefsio::readFile(prefsio::prefpath(kSettingsFile), data);
    return read == prefsio::ReadResult::Failed || (read == prefsio::ReadResult::Read && !holdsAKind(linesOf(data)));
}

void getdbaseprefs()
{
    preffolder();
    QByteArray data;
    const prefsio::ReadResult read = prefsio::readFile(prefsio::prefpath(kSettingsFile), data);
    if (read != prefsio::ReadResult::Read) {
        if (read == prefsio::ReadResult::Absent)
            initialsetup = 1;
        dbdefaults();
        return;
    }
    const QStringList lines = linesOf(data);
    auto line = [&](int n) { return lines.value(n - 1); };

    datastore::dbconn.host = line(1);
    datastore::dbconn.server = Dictionary::intOf(QVariant(line(2)));
    datastore::dbconn.databasename = line(3);
    init::dbNames.itemsbase = orDefault(line(4), "halvxitems");
    init::dbNames.userbase = orDefault(line(5), "halvxusers");
    init::dbNames.logbase = orDefault(line(6), "halvxlog");
    init::dbNames.dispbase = orDefault(line(7), "halvxdisp");
    datastore::dbconn.host2 = orDefault(line(8), "halvxusers");
    datastore::dbconn.host3 = orDefault(line(9), "halvxlog");
    datastore::dbconn.host4 = orDefault(line(10), "halvxitems");
    datastore::dbconn.host5 = orDefault(line(11), "halvxloc");
    init::dbNames.locbase = orDefault(line(12), "halvxloc");
    if (lines.size() >= 13) {
        datastore::dbconn.datalocation = line(13);
        prefsdictionary.setValue(QStringLiteral("datalocation"), datastore::dbconn.datalocation);
    }
    if (lines.size() >= 14)
        datastore::dbconn.servertype = Dictionary::intOf(QVariant(line(14)));

    readlogon();
}

bool writedbaseprefs()
{
    preffolder();
    const QStringList lines = {datastore::dbconn.host,
                               QString::number(datastore::dbconn.server),
                               datastore::dbconn.databasename,
                               init::dbNames.itemsbase,
                               init::dbNames.userbase,
                               init::dbNames.logbase,
                               init::dbNames.dispbase,
                               datastore::dbconn.host2,
                               datastore::dbconn.host3,
                               datastore::dbconn.host4,
                               datastore::dbconn.host5,
                               init::dbNames.locbase,
                               datastore::dbconn.datalocation,
                               QString::number(datastore::dbconn.servertype)};
    QString text;
    for (QString l : lines) {
        // One value a line: a line break inside one (a host pasted with the
        // end of its line) would move every later value onto the line of
        // another, the users' database name onto the items' one.
        l.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        text += l + QLatin1Char('\n');
    }
    return prefsio::writeAtomic(prefsio::prefpath(kSettingsFile), text.toUtf8());
}

void savedbaseprefs() { writedbaseprefs(); }

QString dbaseprefsUnsavedText()
{
    // The new settings are in force for this run only: the next start reads
    // the file, which still holds the ones before.
    return QStringLiteral("The database settings could not be saved: the file \"%1\" could not be written. Free some "
                          "space on its disk and check that the file and its folder can be written, then save the "
                          "settings again; until then the next start uses the settings saved before.")
        .arg(QDir::toNativeSeparators(prefsio::prefpath(kSettingsFile)));
}

bool savedblogon(const QString &user, const QString &password)
{
    QString error;
    const bool userKept = platform::credentials::store(dblogonservice, kUserAccount, user, &error);
    const bool passwordKept = userKept && platform::credentials::store(dblogonservice, kPasswordAccount, password, &error);
    if (!passwordKept && (platform::credentials::available() || platform::credentials::firstUnavailableNotice()))
        prefsio::log(QStringLiteral("Can't keep the database logon in the credential store: ") + error);
    return passwordKept;
}

} // namespace init
