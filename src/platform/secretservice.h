#pragma once
// The secret plugin's side of the credential store (libhxsecret.so, which
// holds the libsecret client): the calls to a Secret Service, each bounded
// in time. A plain interface, so that the plugin needs nothing of the
// program but this header, and the program loads libsecret with GLib's
// gio and gobject, and libgcrypt, only when a secret is first stored or
// looked up, not at every start.
#include <QByteArray>
#include <QString>

namespace platform {
namespace secrets {

// What one call came to.
struct Outcome {
    bool ok = false;
    // Nothing answers (the bus or the service failed, or the time ran out):
    // the store is unavailable for the rest of the run.
    bool unreachable = false;
    // Why it failed, in words for the user.
    QString error;
    // A lookup's secret; found tells "no such item" from an empty secret.
    bool found = false;
    QString secret;
};

// One item per (service, account), under the schema
// "org.halvex.HalvexPro" with the attributes "service" and "account".
class Service {
public:
    virtual ~Service() = default;
    // Whether a Secret Service runs on the session bus or can be started
    // there, found out within limitMs; why says what is missing.
    virtual bool onBus(int limitMs, QString *why) = 0;
    // Each waits up to limitMs (long enough for the keyring's unlock
    // prompt) and is then cancelled.
    virtual Outcome store(const QByteArray &service, const QByteArray &account, const QByteArray &label,
                          const QByteArray &secret, int limitMs) = 0;
    virtual Outcome lookup(const QByteArray &service, const QByteArray &account, int limitMs) = 0;
    virtual Outcome remove(const QByteArray &service, const QByteArray &account, int limitMs) = 0;
};

// The plugin's one entry point: the service client, kept for the run.
using ServiceFactory = Service *(*)();
inline constexpr const char *kSecretPlugin = "hxsecret";
inline constexpr const char *kSecretPluginEntry = "hx_secret_service_new";

} // namespace secrets
} // namespace platform
