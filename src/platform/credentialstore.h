#pragma once
// The platform's credential store: the Secret Service (GNOME Keyring, KWallet)
// reached through libsecret. One item per (service, account) pair, under the
// schema "org.halvex.HalvexPro" with the attributes "service" and "account".
//
// Every call is synchronous and bounded in time. Whether a Secret Service is
// there at all (a session bus, and a service on it or startable there) is
// found out once, within a few seconds; without one every call returns
// false / nullopt at once and says why through the error text. With one, a
// call may wait up to half a minute, long enough for the keyring's unlock
// prompt; a call that fails to reach it makes the store unavailable for the
// rest of the run, so later calls do not wait again.
#include <QString>
#include <optional>

namespace platform::credentials {

// Stores the secret (an empty one included), replacing an item of the same
// service and account.
bool store(const QString &service, const QString &account, const QString &secret, QString *error = nullptr);

// The secret of the item, or nullopt when there is none or the store cannot
// be reached (error tells the two apart: empty when there simply is no item).
std::optional<QString> lookup(const QString &service, const QString &account, QString *error = nullptr);

// Removes the item; true when it is gone afterwards (also when there was none).
bool remove(const QString &service, const QString &account, QString *error = nullptr);

// Whether a Secret Service can be reached (found out once per run).
bool available();

// Without a session bus the D-Bus libraries in the process (the toolkit's and
// the store's) would each start a bus of their own ("autolaunch"), and that
// bus outlives the program. Called first thing in main(): when there is no
// session bus (no address given and no socket in the runtime folder), the
// bus address is set to one that nothing connects to and nothing starts.
void preventBusAutolaunch();

// True the first time it is asked after the store was found unreachable,
// false afterwards: a run says once that the store is missing, not for
// every key it could not keep.
bool firstUnavailableNotice();

// Forgets an earlier "unreachable" finding (tests, or after the user starts a keyring).
void resetAvailability();

} // namespace platform::credentials
