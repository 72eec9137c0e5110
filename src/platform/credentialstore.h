#pragma once
// The platform's credential store: the Secret Service (GNOME Keyring, KWallet)
// reached through libsecret. One item per (service, account) pair, under the
// schema "org.halvex.HalvexPro" with the attributes "service" and "account".
//
// Every call is synchronous and bounded in time: when no Secret Service is
// running (no session bus, nothing answering, a collection that stays
// locked) it fails within a few seconds, returns false / nullopt and says why
// through the error text. After such a failure the store counts as
// unavailable for the rest of the run, so later calls fail at once instead of
// waiting again.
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

// False once the store has been found unreachable in this run.
bool available();

// Forgets an earlier "unreachable" finding (tests, or after the user starts a keyring).
void resetAvailability();

} // namespace platform::credentials
