#include "platform/credentialstore.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// GLib names a struct member "signals", which Qt defines as a keyword macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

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

const SecretSchema *schema()
{
    static const SecretSchema s = {
        "org.halvex.HalvexPro",
        // Items are found by service and account alone, also when another
        // tool (secret-tool, a keyring manager) made them.
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// Cancels the call it guards when the time limit passes.
class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds limit = kCallLimit) : m_cancel(g_cancellable_new())
    {
        m_thread = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_cv.wait_for(lock, limit, [this] { return m_done; })) {
                m_fired = true;
                g_cancellable_cancel(m_cancel);
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_one();
        m_thread.join();
        g_object_unref(m_cancel);
    }
    GCancellable *cancellable() const { return m_cancel; }
    bool fired() const { return m_fired; }

private:
    GCancellable *m_cancel;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
};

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

// Whether a Secret Service runs on the session bus or can be started there.
bool serviceOnBus(QString *why)
{
    Watchdog dog(kProbeLimit);
    GError *err = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, dog.cancellable(), &err);
    if (!bus) {
        if (why)
            *why = err ? QString::fromUtf8(err->message) : QStringLiteral("no session bus");
        if (err)
            g_error_free(err);
        return false;
    }
    const int timeoutMs = static_cast<int>(kProbeLimit.count());
    bool found = false;
    GVariant *owner = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, timeoutMs,
        dog.cancellable(), &err);
    if (owner) {
        gboolean has = FALSE;
        g_variant_get(owner, "(b)", &has);
        found = has;
        g_variant_unref(owner);
    }
    if (!found && !err) {
        GVariant *names = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "ListActivatableNames", nullptr,
                                                      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, timeoutMs,
                                                      dog.cancellable(), &err);
        if (names) {
            GVariantIter *iter = nullptr;
            const gchar *name = nullptr;
            g_variant_get(names, "(as)", &iter);
            while (!found && g_variant_iter_loop(iter, "&s", &name))
                found = g_strcmp0(name, "org.freedesktop.secrets") == 0;
            g_variant_iter_free(iter);
            g_variant_unref(names);
        }
    }
    if (why)
        *why = err ? QString::fromUtf8(err->message) : QStringLiteral("no Secret Service on the session bus");
    if (err)
        g_error_free(err);
    g_object_unref(bus);
    return found;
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
    if (!sessionBusPresent() || !serviceOnBus(&why)) {
        g_unavailable = true;
        if (error)
            *error = QStringLiteral("The credential store is not available: ") + why;
        return false;
    }
    g_present = true;
    return true;
}

// Records a failure; failures that mean nothing answers make the store
// unavailable for the rest of the run.
void fail(GError *err, const Watchdog &dog, QString *error)
{
    const bool unreachable = dog.fired() || (err && (err->domain == G_DBUS_ERROR || err->domain == G_IO_ERROR));
    if (unreachable)
        g_unavailable = true;
    if (error) {
        if (dog.fired())
            *error = QStringLiteral("The credential store did not answer in time.");
        else if (err)
            *error = QString::fromUtf8(err->message);
        else
            *error = QStringLiteral("The credential store refused the request.");
    }
    if (err)
        g_error_free(err);
}

// Clears *error; true when the store can be asked.
bool ready(QString *error)
{
    if (error)
        error->clear();
    return precheck(error);
}

// One call about the secret of a service and account: the attributes that
// name it, the error the call sets and the watchdog that bounds it.
struct Call {
    Call(const QString &serviceName, const QString &accountName)
        : service(serviceName.toUtf8()), account(accountName.toUtf8())
    {
    }
    // True when the call succeeded; otherwise the failure is recorded.
    bool done(bool ok, QString *error)
    {
        if (ok)
            return true;
        fail(err, dog, error);
        return false;
    }
    const QByteArray service;
    const QByteArray account;
    GError *err = nullptr;
    Watchdog dog;
};

} // namespace

bool store(const QString &service, const QString &account, const QString &secret, QString *error)
{
    if (!ready(error))
        return false;
    Call call(service, account);
    const QByteArray p = secret.toUtf8();
    const QByteArray label = "HalvexPro: " + call.service + " (" + call.account + ")";
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(), p.constData(),
                                                   call.dog.cancellable(), &call.err, "service",
                                                   call.service.constData(), "account", call.account.constData(),
                                                   nullptr);
    return call.done(ok && !call.err, error);
}

std::optional<QString> lookup(const QString &service, const QString &account, QString *error)
{
    if (!ready(error))
        return std::nullopt;
    Call call(service, account);
    gchar *found = secret_password_lookup_sync(schema(), call.dog.cancellable(), &call.err, "service",
                                               call.service.constData(), "account", call.account.constData(), nullptr);
    if (!call.done(!call.err && !call.dog.fired(), error)) {
        if (found)
            secret_password_free(found);
        return std::nullopt;
    }
    if (!found)
        return std::nullopt;
    QString value = QString::fromUtf8(found);
    secret_password_free(found);
    return value;
}

bool remove(const QString &service, const QString &account, QString *error)
{
    if (!ready(error))
        return false;
    Call call(service, account);
    secret_password_clear_sync(schema(), call.dog.cancellable(), &call.err, "service", call.service.constData(),
                               "account", call.account.constData(), nullptr);
    return call.done(!call.err && !call.dog.fired(), error);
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
