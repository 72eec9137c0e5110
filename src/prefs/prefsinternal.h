#pragma once
// Shared between the files of the preferences store; not for other areas.
#include <QList>
#include <QSet>
#include <QString>

namespace init::detail {

// A password record that the older positional file held in clear.
struct LegacySecret {
    QString key;
    qsizetype offset; // of its length byte
    int length;
};
// The password records of the positional file, as the last read found them.
QList<LegacySecret> &legacysecrets();
// Empties the positional file's password records whose keys the credential
// store now keeps (the load reads those from the store from then on).
void scrublegacypasswords(const QSet<QString> &keptSafely);

// The secret keys that the last saveprefs() put into the credential store.
const QSet<QString> &lastsavedsecrets();

// The outgoing mail account as a fresh install has it (no server, no
// login; reminders every 2 days, notices after 7), for a positional file
// that ends before its mail records and for the general defaults.
void mailaccountdefaults();

// Replaces a plain password in a checked key by its hash.
void hashcheckedkeys();

// The level passwords the load could not read (see levelpasswordunread):
// forgotten at the start of a load, marked by it.
void forgetunreadlevels();
void markunreadlevel(const QString &key);
// All of them at once, by level index, to keep and put back.
QSet<int> unreadlevels();
void setunreadlevels(const QSet<int> &levels);
// The supervisor code the load could not read (see supervisorunread).
void markunreadsupervisor(bool unread);

} // namespace init::detail
