// The load that composes the preferences dictionary, the key/value file
// "HXEPrefs.prf" and the preferences folder.
#include "prefs/prefs.h"
#include "prefs/prefsinternal.h"
#include "prefs/prefsio.h"
#include "prefs/prefslinks.h"
#include "prefs/supportfolders.h"

#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "platform/credentialstore.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace init {

QString prefssecretservice = QStringLiteral("HalvexPro Preferences");

namespace {

const QLatin1String kKeyValueFile("HXEPrefs.prf");
const QLatin1String kLegacyFile("HXPrefs.prf");

QSet<QString> g_lastSaved;
QStringList g_unkept;
int g_loads = 0;
// The key/value file as the last load found it there but could not read it.
// The dictionary then holds the defaults, not what the file holds: a save
// (a new record's next id, the quit) would put them in its place, and what
// it held could no longer be recovered.
QString g_unreadFile;
// See mailpasswordunread.
bool g_mailPasswordUnread = false;
const QLatin1String kMailPassword("emailOutPass");
// The unreadable key/value file the user was last told about.
QString g_saidUnreadFile;
// The key/value file the user was told a save could not write, since the
// last write that could.
QString g_saidUnsavedFile;

// Copies a folder with everything in it; failures are left to the caller's
// later reads and writes to notice.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir src(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(src.relativeFilePath(path));
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

// Step 8: the key/value file over what the earlier steps gave. Also tells
// which secret keys had a value of their own in the file.
prefsio::ReadResult readkeyvaluefile(QSet<QString> &secretsGiven)
{
    QByteArray data;
    const prefsio::ReadResult read = prefsio::readFile(prefsio::prefpath(kKeyValueFile), data);
    if (read != prefsio::ReadResult::Read)
        return read;
    for (const auto &rec : prefsio::parseRecords(QString::fromUtf8(data))) {
        prefsdictionary.setValue(rec.first, rec.second);
        if (issecretkey(rec.first)) {
            if (rec.second.isEmpty())
                secretsGiven.remove(rec.first.toLower());
            else
                secretsGiven.insert(rec.first.toLower());
        }
    }
    return prefsio::ReadResult::Read;
}

// Step 8, secret keys: a key without a value of its own in the file takes
// the credential store's item when there is one.
void readsecretkeys(const QSet<QString> &secretsGiven)
{
    // Every save keeps an item for each level, blank ones included: with
    // the start-up password on, a level the files give no password for and
    // the store no item is one whose password this run does not know (the
    // preferences are shared by the machine's accounts, the keyring is each
    // account's own). Taken as blank, an empty entry would open it.
    detail::forgetunreadlevels();
    g_mailPasswordUnread = false;
    const bool asked = Dictionary::boolOf(prefsdictionary.Lookup(QStringLiteral("enablepass"), false));
    for (const QString &key : secretkeys()) {
        if (secretsGiven.contains(key.toLower()))
            continue;
        QString error;
        if (const auto v = platform::credentials::lookup(prefssecretservice, key, &error)) {
            prefsdictionary.setValue(key, *v);
            continue;
        }
        if (!error.isEmpty() && platform::credentials::available())
            prefsio::log(QStringLiteral("Can't read the preference \"%1\" from the credential store: %2").arg(key, error));
        if (key == kMailPassword && Dictionary::textOf(prefsdictionary.Lookup(key, QString())).isEmpty())
            g_mailPasswordUnread = true;
        if (asked && levelkeys().contains(key) && Dictionary::textOf(prefsdictionary.Lookup(key, QString())).isEmpty())
            detail::markunreadlevel(key);
        // A store that holds no item says no code is set; one that could
        // not be asked says nothing, and the till must not take that as
        // "none" and open the end-of-day report to every operator.
        if (!error.isEmpty() && key.compare(QLatin1String("supervisor"), Qt::CaseInsensitive) == 0 &&
            Dictionary::textOf(prefsdictionary.Lookup(key, QString())).isEmpty())
            detail::markunreadsupervisor(true);
    }
}

// The next ids in memory take the numbers the key/value file keeps. The
// defaults of step 7 count the records, but a start loads the preferences
// before it counts them: every kind would then start again from 1, and the
// first new user or location after a restart would propose the id of one
// already stored, which the page refuses as a duplicate. (Items take their
// number from their numbering row, so they have it right either way.)
void takenextids()
{
    const struct {
        const char *kind;
        datastore::NextId &id;
    } kinds[] = {{"item", datastore::nextIds.item}, {"user", datastore::nextIds.user}, {"loc", datastore::nextIds.loc}};
    for (const auto &k : kinds) {
        const QString kind = QLatin1String(k.kind);
        const struct {
            QString &value;
            const char *part;
        } parts[] = {{k.id.prefix, "prefix"}, {k.id.body, "serialstart"}, {k.id.suffix, "suffix"}};
        for (const auto &part : parts)
            part.value = Dictionary::textOf(prefsdictionary.Lookup(kind + QLatin1String(part.part), part.value));
    }
}

} // namespace

bool mailpasswordunread()
{
    return g_mailPasswordUnread && Dictionary::textOf(prefsdictionary.Lookup(kMailPassword, QString())).isEmpty();
}

const QStringList &secretkeys()
{
    static const QStringList keys = {QStringLiteral("emailOutPass"), QStringLiteral("webpass"),
                                     QStringLiteral("supervisor"),   QStringLiteral("fullaccess"),
                                     QStringLiteral("reportsadmin"), QStringLiteral("editing"),
                                     QStringLiteral("reports"),      QStringLiteral("editimport"),
                                     QStringLiteral("readonlyp")};
    return keys;
}

bool issecretkey(const QString &key) { return secretkeys().contains(key, Qt::CaseInsensitive); }

bool ischeckedkey(const QString &key)
{
    return issecretkey(key) && key.compare(QLatin1String("emailOutPass"), Qt::CaseInsensitive) != 0 &&
           key.compare(QLatin1String("webpass"), Qt::CaseInsensitive) != 0;
}

namespace detail {
const QSet<QString> &lastsavedsecrets() { return g_lastSaved; }
} // namespace detail

void preffolder()
{
    const QString support = AppState::supportLoc();
    if (support.isEmpty()) {
        ui::msgbox(QStringLiteral("Cannot create Preferences folder"));
        return;
    }
    const QString path = QDir(support).filePath(QStringLiteral("Preferences"));
    if (!QFileInfo::exists(path)) {
        // Start from the bundled copy when there is one; otherwise empty (a
        // missing bundle must not leave the program unable to keep settings).
        const QString resources = AppState::bundleresources();
        const QString stock =
            resources.isEmpty() ? QString() : QDir(resources).filePath(QStringLiteral("Preferences"));
        if (!stock.isEmpty() && QFileInfo(stock).isDir())
            copyTree(stock, path);
        else
            QDir().mkpath(path);
    }
    prefolder = path;
}

void checkandmoveprefs()
{
    if (init::editionFlags.noshared)
        return;
    const QString userPrefs = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (userPrefs.isEmpty())
        return;
    const QString mine = QDir(userPrefs).filePath(kLegacyFile);
    if (keyboardandscreens()->altDown())
        QFile::remove(mine);
    if (QFileInfo::exists(mine))
        return;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Preferences/") + kLegacyFile);
    if (QFileInfo(beside).isFile()) {
        QDir().mkpath(userPrefs);
        QFile::copy(beside, mine);
    }
}

bool writeprefs(QString *why)
{
    g_lastSaved.clear();
    g_unkept.clear();
    const QString path = prefsio::prefpath(kKeyValueFile);
    if (!g_unreadFile.isEmpty() && g_unreadFile == path && QFileInfo::exists(path)) {
        prefsio::log(QStringLiteral("Can't save prefs at: ") + path +
                     QStringLiteral(" (the file could not be read at the start, so it is kept as it was)"));
        if (why)
            *why = QStringLiteral("it could not be read when Halvex started, so it is kept as it was; move it "
                                  "out of its folder and start Halvex again");
        return false;
    }
    // The file first, the credential store after it: a write refused
    // (too long, a full disk, a locked file) then changes neither, where a
    // password put in the store beforehand was in force at the next start
    // though the save was said to have failed.
    QString text;
    QStringList secrets;
    const Dictionary &d = prefsdictionary;
    for (int i = 0; i < d.Count(); ++i) {
        const QString key = d.Key(i);
        if (issecretkey(key)) {
            text += prefsio::record(key, QString());
            // A level password or supervisor code the load could not read
            // stays as the store has it, not replaced by a blank one.
            // Nor does a mail password it found nowhere and nobody typed:
            // stored as empty, the next start took it for an empty password.
            if (!levelpasswordunread(key) &&
                !(supervisorunread() && key.compare(QLatin1String("supervisor"), Qt::CaseInsensitive) == 0) &&
                !(key.compare(kMailPassword, Qt::CaseInsensitive) == 0 && mailpasswordunread()))
                secrets << key;
        } else {
            text += prefsio::record(key, Dictionary::textOf(d.Value(key)));
        }
    }
    const QByteArray bytes = text.toUtf8();
    // The reader takes no larger file (prefsio::readFile): one written larger
    // would be left unread at the next start, every setting back to its
    // default and no later save taken.
    if (bytes.size() > prefsio::kMaxFileBytes) {
        prefsio::log(QStringLiteral("Can't save prefs at: ") + path + QStringLiteral(" (%1 bytes, more than the %2 read back)")
                                                                         .arg(bytes.size())
                                                                         .arg(prefsio::kMaxFileBytes));
        if (why)
            *why = QStringLiteral("the settings together are longer than the %1 MB the preferences file holds; "
                                  "shorten the longest text")
                       .arg(prefsio::kMaxFileBytes / (1024 * 1024));
        return false;
    }
    if (!prefsio::writeAtomic(path, bytes))
        return false;
    g_saidUnsavedFile.clear();
    for (const QString &key : secrets) {
        const QString value = Dictionary::textOf(d.Value(key));
        QString error;
        if (platform::credentials::store(prefssecretservice, key, value, &error)) {
            g_lastSaved.insert(key);
            continue;
        }
        g_unkept << key;
        if (platform::credentials::available())
            prefsio::log(QStringLiteral("Can't keep the preference \"%1\" in the credential store: %2").arg(key, error));
        else if (platform::credentials::firstUnavailableNotice())
            prefsio::log(QStringLiteral("Can't keep the passwords in the credential store, so they are kept "
                                        "for this run only: %1")
                             .arg(error));
    }
    return true;
}

namespace {
int g_writesHeld = 0;
int g_quietSaves = 0;
} // namespace

HeldPrefsWrites::HeldPrefsWrites() { ++g_writesHeld; }
HeldPrefsWrites::~HeldPrefsWrites() { --g_writesHeld; }

QuietPrefsSaves::QuietPrefsSaves() { ++g_quietSaves; }
QuietPrefsSaves::~QuietPrefsSaves() { --g_quietSaves; }

void saveprefs()
{
    if (g_writesHeld > 0)
        return;
    QString why;
    if (writeprefs(&why) || g_quietSaves > 0)
        return;
    // Many actions save (a caption, a personality, a backup's date, a
    // print's serial number), some of them several times over: a folder
    // that takes no file is said at the first of them, not at each. The
    // whole dictionary stays in memory and the quit saves it again, so a
    // user who frees the disk or the folder meanwhile loses nothing.
    const QString file = prefsio::prefpath(kKeyValueFile);
    if (std::exchange(g_saidUnsavedFile, file) == file)
        return;
    const QString path = QDir::toNativeSeparators(file);
    if (!why.isEmpty()) {
        ui::msgbox(QStringLiteral("The settings could not be saved in the preferences file \"%1\": %2.").arg(path, why));
        return;
    }
    ui::msgbox(QStringLiteral("The settings could not be saved: the preferences file \"%1\" could not be written. "
                              "Make room on the disk and make sure the file and its folder can be written before "
                              "you quit Halvex, or the settings changed since it started are lost.")
                   .arg(path));
}

bool saveprefsAtQuit()
{
    if (g_writesHeld > 0)
        return true;
    QString why;
    if (writeprefs(&why))
        return true;
    // The quit is the last save of the run: a failure said earlier by
    // another action is said again here, since what the run changed is
    // lost once the program ends. A disk or folder the user can put right
    // leaves the choice of staying to put it right and quitting again.
    const QString path = QDir::toNativeSeparators(prefsio::prefpath(kKeyValueFile));
    g_saidUnsavedFile = prefsio::prefpath(kKeyValueFile);
    if (!why.isEmpty()) {
        ui::msgbox(QStringLiteral("The settings could not be saved in the preferences file \"%1\": %2.").arg(path, why));
        return true;
    }
    // The question window holds four lines of text, so the file is named
    // without its folder.
    return ui::askYesNo(QStringLiteral("The settings could not be saved: the preferences file \"%1\" could not be "
                                       "written. Quit anyway and lose the settings changed since Halvex started? "
                                       "Choose No to stay, free some disk space or make the file writable, then "
                                       "quit again.")
                            .arg(QFileInfo(path).fileName()));
}

struct KeptPrefs::Held {
    Dictionary dictionary;
    QSet<int> unreadLevels;
    bool supervisorUnread;
    datastore::NextIds nextIds;
    QString datalocation;
};

KeptPrefs::KeptPrefs()
    : m_held(new Held{prefsdictionary, detail::unreadlevels(), supervisorunread(), datastore::nextIds, datastore::dbconn.datalocation})
{
}

KeptPrefs::~KeptPrefs() = default;

void KeptPrefs::restore() const
{
    prefsdictionary = m_held->dictionary;
    detail::setunreadlevels(m_held->unreadLevels);
    detail::markunreadsupervisor(m_held->supervisorUnread);
    datastore::nextIds = m_held->nextIds;
    datastore::dbconn.datalocation = m_held->datalocation;
}

QStringList unkeptsecrets() { return g_unkept; }

int loadcount() { return g_loads; }

void loadprefs(const LoadSteps &steps)
{
    ++g_loads;
    // What the load's steps save (the personality's captions) is the load's
    // own write: quiet, as the load's is.
    const QuietPrefsSaves quiet;
    datastore::startingup = true;
    try {
        checkandmoveprefs();
        newloadprefs();
        preffolder();
        setDefaultPrefs();
        loadoperators();
        if (!readlegacyprefs(steps.openReaderPort))
            generaldefaults();

        QSet<QString> secretsGiven;
        g_unreadFile.clear();
        const prefsio::ReadResult kv = readkeyvaluefile(secretsGiven);
        if (kv == prefsio::ReadResult::Failed) {
            g_unreadFile = prefsio::prefpath(kKeyValueFile);
            // Every setting it holds is missing from this run, password
            // access among them: the program would otherwise open without
            // the start-up password and say nothing. Said once for the
            // file, not at each of the start's loads.
            if (g_saidUnreadFile != g_unreadFile) {
                g_saidUnreadFile = g_unreadFile;
                ui::msgbox(QStringLiteral("loadprefs error"));
            }
        } else {
            g_saidUnreadFile.clear();
        }
        if (kv == prefsio::ReadResult::Read)
            takenextids();
        readsecretkeys(secretsGiven);
        detail::hashcheckedkeys();

        // A key/value file that is there but cannot be read is not replaced
        // (writeprefs keeps it): what it holds may still be recovered.
        if (kv != prefsio::ReadResult::Failed && writeprefs()) {
            detail::scrublegacypasswords(detail::lastsavedsecrets());
        }

        prefsmainwindow().setFindCtrl(10);

        if (steps.openDefaultLayout) {
            const QString templates = datastore::GetLabelTemplatesFolder();
            const QString layout =
                templates.isEmpty() ? QString() : QDir(templates).filePath(QStringLiteral("Default Layout"));
            if (!layout.isEmpty() && QFileInfo::exists(layout))
                steps.openDefaultLayout(layout);
        }

        if (steps.applyPersonality)
            steps.applyPersonality();
    } catch (const std::exception &e) {
        prefsio::log(QStringLiteral("loadprefs error: ") + QString::fromUtf8(e.what()));
        datastore::startingup = false;
        ui::msgbox(QStringLiteral("loadprefs error"));
        return;
    }
    datastore::startingup = false;
}

} // namespace init
