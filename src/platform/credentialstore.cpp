#include "platform/credentialstore.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <chrono>

#include "platform/plugins.h"
#include "platform/secretservice.h"

namespace platform::credentials {

namespace {

// How long finding out whether a Secret Service is there at all may take.
constexpr std::chrono::milliseconds kProbeLimit{3000};
// How long one call to a Secret Service that is there may take; long enough
// for the user to answer the keyring's unlock prompt.
constexpr std::chrono::milliseconds kCallLimit{30000};

std::atomic<bool> g_unavailable{false};
std::atomic<bool> g_present{false};
std::atomic<bool> g_noticed{false};

// The bus address that stands for "no session bus": an address of no known
// kind, which every D-Bus library fails to connect to without starting one.
const char kNoBus[] = "disabled:";

// Without a session bus libsecret would try to start one (autolaunch), which
// is neither wanted nor quick; say so at once.
bool sessionBusPresent()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address != kNoBus;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

// The Secret Service client of the secret plugin, loaded with the first
// call that reaches a session bus (kept for the run); null when the plugin
// cannot be loaded, and why.
secrets::Service *serviceClient(QString *why)
{
    static secrets::Service *client = nullptr;
    static QString missing;
    if (!client && missing.isEmpty()) {
        auto make = reinterpret_cast<secrets::ServiceFactory>(platform::pluginSymbol(
            QString::fromLatin1(secrets::kSecretPlugin), secrets::kSecretPluginEntry, &missing));
        if (make)
            client = make();
        if (!client && missing.isEmpty())
            missing = QStringLiteral("the credential store's client could not be made");
    }
    if (!client && why)
        *why = missing;
    return client;
}

bool precheck(QString *error)
{
    if (g_unavailable) {
        if (error)
            *error = QStringLiteral("The credential store is not available.");
        return false;
    }
    if (g_present)
        return true;
    QString why = QStringLiteral("no session bus");
    secrets::Service *client = sessionBusPresent() ? serviceClient(&why) : nullptr;
    if (!client || !client->onBus(int(kProbeLimit.count()), &why)) {
        g_unavailable = true;
        if (error)
            *error = QStringLiteral("The credential store is not available: ") + why;
        return false;
    }
    g_present = true;
    return true;
}

// Clears *error; true when the store can be asked.
bool ready(QString *error)
{
    if (error)
        error->clear();
    return precheck(error);
}

// True when the call succeeded; otherwise its failure is said, and a
// failure that means nothing answers makes the store unavailable for the
// rest of the run.
bool done(const secrets::Outcome &outcome, QString *error)
{
    if (outcome.ok)
        return true;
    if (outcome.unreachable)
        g_unavailable = true;
    if (error)
        *error = outcome.error;
    return false;
}

int callLimit() { return int(kCallLimit.count()); }

} // namespace

bool store(const QString &service, const QString &account, const QString &secret, QString *error)
{
    if (!ready(error))
        return false;
    const QByteArray s = service.toUtf8();
    const QByteArray a = account.toUtf8();
    const QByteArray label = "HalvexPro: " + s + " (" + a + ")";
    return done(serviceClient(nullptr)->store(s, a, label, secret.toUtf8(), callLimit()), error);
}

std::optional<QString> lookup(const QString &service, const QString &account, QString *error)
{
    if (!ready(error))
        return std::nullopt;
    const secrets::Outcome found = serviceClient(nullptr)->lookup(service.toUtf8(), account.toUtf8(), callLimit());
    if (!done(found, error) || !found.found)
        return std::nullopt;
    return found.secret;
}

bool remove(const QString &service, const QString &account, QString *error)
{
    if (!ready(error))
        return false;
    return done(serviceClient(nullptr)->remove(service.toUtf8(), account.toUtf8(), callLimit()), error);
}

bool available() { return precheck(nullptr); }

void preventBusAutolaunch()
{
    if (!sessionBusPresent())
        qputenv("DBUS_SESSION_BUS_ADDRESS", kNoBus);
}

bool firstUnavailableNotice() { return g_unavailable && !g_noticed.exchange(true); }

void resetAvailability()
{
    g_unavailable = false;
    g_present = false;
    g_noticed = false;
}

} // namespace platform::credentials
