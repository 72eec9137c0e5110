#pragma once
// The preferences store: the dictionary init::prefsdictionary (declared in
// state/dictionary.h), the files of the support folder's "Preferences"
// folder and the load that composes the dictionary from them.
//
//   "HXEPrefs.prf"   every key, as "<!!!" key "!!!>" value records
//   "HXPrefs.prf"    the older positional file, read at each load, never written
//                    (apart from clearing its passwords once they are kept safely)
//   "HXOPPrefs.prf"  the operator names, key "operators"
//   "HXPrpss.prf"    the start-up password switch and the six level passwords
//   "HXdbase.prf"    the database settings, one value per line
//   "HXdbasep.prf"   the remembered database user name
//
// Passwords never go into these files. The keys that hold passwords (see
// secretkeys()) keep their values in the credential store. The passwords
// that are only checked (the six user levels and the supervisor code) are
// kept, in memory and in the store, as salted hashes (prefs/passwordhash.h);
// use checklevelpassword()/setlevelpassword() and checksupervisor()/
// setsupervisor() rather than reading or writing those keys directly.
#include "state/functionref.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace init {

// ---- The load and the key/value file ----

// The steps of a load that belong to the areas above the store. The caller
// hands in those it has (init::loadprefsWithPersonality, the program's
// load); a step left out is passed over. Each runs within the load, the
// start-up flag raised, a failure in it reported as the load's.
struct LoadSteps {
    // As the older positional file is read, when it names the portable
    // reader's port ("pellory"): opens that port.
    FunctionRef<void()> openReaderPort = nullptr;
    // Once the dictionary is written, when the label templates folder holds
    // "Default Layout": makes that layout current (the label editor's, with
    // its name; loaded without the record-list treatment).
    FunctionRef<void(const QString &path)> openDefaultLayout = nullptr;
    // The last step, after the default layout: applies the personality in
    // use. A load that fails before it does not take it.
    FunctionRef<void()> applyPersonality = nullptr;
};

// Composes the dictionary from the preference files, saves it, makes the
// default layout current and takes the steps of the areas above.
void loadprefs(const LoadSteps &steps = {});
// How many loads have run in this process; the start-up tells by it whether
// the main window's opening has just loaded the preferences.
int loadcount();
// Writes the whole dictionary to "HXEPrefs.prf" (secret keys with empty
// values) and the secret keys to the credential store. A failed write is
// logged and leaves the old file whole; the first since the last write that
// worked is also told to the user, unless a QuietPrefsSaves stands.
void saveprefs();
// The quit's save, before the main window closes: a failure is told even
// when an earlier save told it. False when the user chose to stay (the
// file could not be written, a cause they may put right) rather than quit
// and lose the run's settings; the window then stays open.
bool saveprefsAtQuit();
// The same, telling whether the file was written; when it was not for a
// reason the user can put right, why says it.
bool writeprefs(QString *why = nullptr);
// While one stands, saveprefs() leaves the file alone: a save that stores
// many settings at once (the settings window's OK) writes them together
// with writeprefs() at its end, so a write refused there leaves the file as
// it was before, not holding what steps along the way had stored.
class HeldPrefsWrites {
public:
    HeldPrefsWrites();
    ~HeldPrefsWrites();
    HeldPrefsWrites(const HeldPrefsWrites &) = delete;
    HeldPrefsWrites &operator=(const HeldPrefsWrites &) = delete;
};
// While one stands, a save that fails is logged but not told: the start's
// own saves of what it loads and sets up, which no user asked for. The
// first save after it that fails is told.
class QuietPrefsSaves {
public:
    QuietPrefsSaves();
    ~QuietPrefsSaves();
    QuietPrefsSaves(const QuietPrefsSaves &) = delete;
    QuietPrefsSaves &operator=(const QuietPrefsSaves &) = delete;
};
// The settings in memory as they stood when one was made: the dictionary,
// which level passwords the load could not read, the next ids and the
// local data folder. A save that stores many settings at once and is then
// refused on its way to its files puts them back with restore(): told they
// were not saved, the user must not find them in force for the rest of the
// run, nor written to the file by the next save from elsewhere (the quit).
class KeptPrefs {
public:
    KeptPrefs();
    ~KeptPrefs();
    KeptPrefs(const KeptPrefs &) = delete;
    KeptPrefs &operator=(const KeptPrefs &) = delete;
    void restore() const;

private:
    struct Held;
    std::unique_ptr<const Held> m_held;
};
// The secret keys the last write could not put into the credential store:
// their values last only for this run.
QStringList unkeptsecrets();
// Makes sure the support folder's "Preferences" folder exists (from the
// bundled copy when there is one) and sets init::prefolder.
void preffolder();
// Copies an "HXPrefs.prf" that lies beside the application into the user's
// configuration folder when that holds none (only while init::editionFlags.noshared is off).
void checkandmoveprefs();

// ---- Defaults ----

// The e-mail reminder, fine and notification keys.
void setDefaultPrefs();
// The defaults of every key of the older positional file and "datalocation",
// the main window's field captions and margin fields, the next-id parts.
void generaldefaults();
// Reads "HXPrefs.prf"; false when there is none or it cannot be opened. A
// file that names the reader's port calls openReaderPort once it is stored.
bool readlegacyprefs(FunctionRef<void()> openReaderPort = nullptr);

// ---- Operators and level passwords ----

// Reads "HXPrpss.prf" into "enablepass" and the six level-password keys.
void newloadprefs();
// Each character of code 0 to 255 becomes the one of code 255 minus it
// (the stored form of the older level-password file, both ways).
QString encpass(const QString &text);
// Reads "HXOPPrefs.prf" into "operators".
void loadoperators();

// The keys of the passwords of user levels 0 to 5.
const QStringList &levelkeys();
// True when typed is the password of that level, letter case ignored (a
// level without a password matches only an empty entry). Compares in
// constant time.
bool checklevelpassword(int level, const QString &typed);
// The first level (0 to 5) whose password is typed; -1 when none.
int levelforpassword(const QString &typed);
// Sets the password of a level (empty: no password); kept as a salted hash.
void setlevelpassword(int level, const QString &plain);
bool haslevelpassword(int level);
// True when the start-up password switch is on and the load found no
// password for that level anywhere: not in the files, and the credential
// store holds no item for it (another account's keyring on this machine, a
// keyring made anew) or could not be read. Such a level's password is not
// known, not blank: it matches nothing, and it is not stored as blank.
// Setting the level's password in this run makes it known.
bool levelpasswordunread(int level);
bool levelpasswordunread(const QString &key);
// True when that holds for every level.
bool levelpasswordsallunread();
// False for every entry while the supervisor code is unread.
bool checksupervisor(const QString &typed);
// Sets the supervisor code (empty: none); a code set in this run is known.
void setsupervisor(const QString &plain);
// True when the load could not read the supervisor code: the files hold
// none and the credential store could not be reached, was locked or
// refused the look-up. The code is then not known, which is not the same
// as no code set: the actions it guards are refused, not opened to anyone,
// and a save leaves the store's item as it is.
bool supervisorunread();
// True when the load found no password of the mail server ("emailOutPass")
// anywhere: not in the files, and the credential store holds no item for it
// (another account's keyring, a keyring made anew) or could not be read.
// While it is still empty it is not known, which is not the same as an
// empty password: a save does not store it as empty, so the next start
// still finds it missing, and the mail client says so rather than logging
// in without it. A password typed in this run makes it known.
bool mailpasswordunread();

// ---- Secret keys ----

// The nine keys that hold passwords.
const QStringList &secretkeys();
bool issecretkey(const QString &key);
// The keys among them whose passwords are only checked, kept as hashes.
bool ischeckedkey(const QString &key);
// The credential store service under which the secret keys are kept, one
// item per key, the key as the account.
extern QString prefssecretservice;

// ---- Database settings ----

// Reads "HXdbase.prf" and the remembered logon into the connection values.
void getdbaseprefs();
// Whether "HXdbase.prf" is there but could not be read, or holds no
// database kind on its second line (emptied, overwritten): what it held is
// lost, and the built-in settings are no stand-in for it.
bool dbaseprefsdamaged();
// Writes "HXdbase.prf" from the connection values; a failure is logged and
// leaves the old file whole.
void savedbaseprefs();
// The same, telling whether the file was written.
bool writedbaseprefs();
// What the user is told when writedbaseprefs failed: the file it could not
// write and what to do about it.
QString dbaseprefsUnsavedText();
// Keeps the database logon (user name and password) in the credential store
// as the one remembered logon, replacing an earlier one. The connection
// window calls this when "Remember User and Password (Auto Logon)" is ticked.
bool savedblogon(const QString &user, const QString &password);
// The credential store service of the remembered logon (accounts "username"
// and "password").
extern QString dblogonservice;

} // namespace init
